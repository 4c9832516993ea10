/*
 * Finds page-number notes by walking one page's annotations and keeping those whose mark has a
 * value; a single collector serves both the lenient finder and the checked reader, and HasPgnMark
 * tests one annotation's mark by its size alone.
 */
#include "folioset/commands/common/pgn_annotations.h"

#include <string>

#include "folioset/core/xdw/api.h"
#include "folioset/core/xdw/attributes.h"
#include "folioset/core/xdw/xdw.h"

namespace folioset::commands {

bool HasPgnMark(Xdw::AnnHandle annotation, const std::string& label) {
  int size = Xdw::XDW_GetAnnotationUserAttribute(annotation, Program::kPgnMark, nullptr, 0, nullptr);
  // Any positive size counts as marked; the value's byte is never read here.
  Xdw::Check(size, label);
  return size > 0;
}

}  // namespace folioset::commands

namespace folioset::Program {
namespace {

// Lenient: failed reads pass over what they could not read. Checked: they stop.
std::vector<PgnAnnotation> Collect(Xdw::Handle handle, int page, bool checked) {
  std::vector<PgnAnnotation> found;
  const std::string at = "(p" + std::to_string(page) + ")";
  auto failed = [&](int rc, const char* call) {
    if (rc >= 0) return false;
    // In lenient mode the true return lets the caller skip the page or the annotation that failed.
    if (checked) Xdw::Check(rc, call + at);
    return true;
  };
  Xdw::PageInfo pageInfo;
  if (failed(Xdw::XDW_GetPageInformation(handle, page, &pageInfo), "XDW_GetPageInformation")) return found;
  for (int index = 1; index <= pageInfo.Annotations; ++index) {
    PgnAnnotation entry;
    if (failed(Xdw::XDW_GetAnnotationInformation(handle, page, nullptr, index, &entry.Info, nullptr),
               "XDW_GetAnnotationInformation"))
      continue;
    Xdw::AttributeRead mark = Xdw::ReadAnnotationAttribute(entry.Info.Handle, kPgnMark);
    if (checked) Xdw::Check(mark.Result, std::string("XDW_GetAnnotationUserAttribute") + at);
    // A size of zero or less skips the note; a marked note whose value could not be read is still
    // kept, as a page number.
    if (mark.Size <= 0) continue;
    // Only a first byte of 2 gives a last-page note; any other first byte, such as 7, gives a page
    // number.
    entry.Kind = mark.Present() && static_cast<std::uint8_t>(mark.Bytes[0]) == kPgnLastPage ? kPgnLastPage
                                                                                             : kPgnPageNumber;
    found.push_back(entry);
  }
  return found;
}

}  // namespace

std::vector<PgnAnnotation> FindPgnAnnotations(Xdw::Handle handle, int page) {
  return Collect(handle, page, /*checked=*/false);
}

std::vector<PgnAnnotation> ReadPgnAnnotations(Xdw::Handle handle, int page) {
  return Collect(handle, page, /*checked=*/true);
}

}  // namespace folioset::Program
