/*
 * Finds a page's page-number notes, which are the notes that carry a non-empty kPgnMark user
 * attribute. The attribute's size is asked for first with no buffer, and the first byte of its
 * value then sets the note's kind. A page whose information cannot be read gives an empty list,
 * and a note that cannot be read is skipped.
 */
#include "folioset/commands/pgn_annotations.h"

#include <string>

#include "folioset/core/xdw/api.h"

namespace folioset::Program {
namespace {

int MarkSize(Xdw::AnnHandle annotation) {
  return Xdw::XDW_GetAnnotationUserAttribute(annotation, kPgnMark, nullptr, 0, nullptr);
}

}  // namespace

bool HasPgnMark(Xdw::AnnHandle annotation) { return MarkSize(annotation) > 0; }

std::vector<PgnAnnotation> FindPgnAnnotations(Xdw::Handle handle, int page) {
  std::vector<PgnAnnotation> found;
  Xdw::PageInfo pageInfo;
  if (Xdw::XDW_GetPageInformation(handle, page, &pageInfo) < 0) return found;
  for (int index = 1; index <= pageInfo.Annotations; ++index) {
    PgnAnnotation entry;
    if (Xdw::XDW_GetAnnotationInformation(handle, page, nullptr, index, &entry.Info, nullptr) < 0) continue;
    int size = MarkSize(entry.Info.Handle);
    if (size <= 0) continue;
    std::string value(static_cast<std::size_t>(size), '\0');
    bool read = Xdw::XDW_GetAnnotationUserAttribute(entry.Info.Handle, kPgnMark, value.data(), size, nullptr) >= 0;
    // If the value cannot be read, the note still counts, as the page-number kind.
    entry.Kind = read && static_cast<std::uint8_t>(value[0]) == kPgnLastPage ? kPgnLastPage : kPgnPageNumber;
    found.push_back(entry);
  }
  return found;
}

}  // namespace folioset::Program
