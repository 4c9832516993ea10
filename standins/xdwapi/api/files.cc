/*
 * Reads document and binder files into the in-memory model and writes new output files, turning a
 * file that does not decode, a binder where a document is wanted, or an existing output into
 * result codes through Require. Loading decodes the whole file's bytes at once. Writing checks
 * with RequireAbsent and also asks the write itself to refuse an existing file.
 */
#include "standins/xdwapi/api/files.h"

#include "standins/xdwapi/api/api_error.h"
#include "standins/xdwapi/api/arguments.h"
#include "standins/xdwapi/api/result_codes.h"
#include "standins/xdwapi/format/codec.h"
#include "standins/xdwapi/format/file_io.h"

namespace xdwapi {

xdwformat::Content LoadContent(const std::string& path) {
  std::optional<xdwformat::Content> c = xdwformat::Decode(xdwformat::ReadFileBytes(path));
  Require(c.has_value(), kBadFormat);
  return std::move(*c);
}

xdwformat::Document LoadDocument(const std::string& path) {
  xdwformat::Content c = LoadContent(path);
  Require(c.kind == xdwformat::Kind::Document, kWrongKind);
  return std::move(c.document);
}

void WriteNewBytes(const std::string& path, const std::string& bytes) {
  RequireAbsent(path);
  xdwformat::WriteFileBytes(path, bytes, xdwformat::Existing::Refuse);
}

void WriteNewFile(const std::string& path, const xdwformat::Content& content) {
  WriteNewBytes(path, xdwformat::Encode(content));
}

xdwformat::Content DocumentContent(xdwformat::Document document) {
  xdwformat::Content c;
  c.kind = xdwformat::Kind::Document;
  c.document = std::move(document);
  // A lone document is written without a name, in the same way that Session::ToContent clears it
  // for a plain document.
  c.document.name.clear();
  return c;
}

}  // namespace xdwapi
