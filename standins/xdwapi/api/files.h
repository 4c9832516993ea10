#pragma once
// Files as the exports read and write them.
#include <string>

#include "standins/xdwapi/format/model.h"

namespace xdwapi {

// A document or binder read with all sharing allowed; kBadFormat when it is
// not a whole one.
xdwformat::Content LoadContent(const std::string& path);
// A plain document; a binder is kWrongKind.
xdwformat::Document LoadDocument(const std::string& path);
// A new output file; an existing one is kFileExists.
void WriteNewFile(const std::string& path, const xdwformat::Content& content);
void WriteNewBytes(const std::string& path, const std::string& bytes);
xdwformat::Content DocumentContent(xdwformat::Document document);

}  // namespace xdwapi
