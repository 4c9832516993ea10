#pragma once
// Page-number annotations: text annotations marked with "KORVEX_PGN", whose
// one-byte value says whether they show the page's number or the last one.
#include <cstdint>
#include <string>
#include <vector>

#include "folioset/core/tags/attribute_names.h"
#include "folioset/core/xdw/types.h"

namespace folioset::Program {

inline constexpr std::uint8_t kPgnPageNumber = 1;
inline constexpr std::uint8_t kPgnLastPage = 2;

struct PgnAnnotation {
  int Kind = kPgnPageNumber;  // kPgnLastPage or kPgnPageNumber
  Xdw::AnnInfo Info;
};

// The marked top-level annotations of one page (1-based; binder-wide for a
// binder handle), in annotation order. Nothing when the page cannot be read;
// an annotation whose information cannot be read is passed over. Never throws
// for a DocuWorks failure.
std::vector<PgnAnnotation> FindPgnAnnotations(Xdw::Handle handle, int page);
// The same for a page about to be renumbered or aligned, where a read that
// fails (of the page, a note or its mark) must not pass for a page without
// numbers: OperationError naming the call instead.
std::vector<PgnAnnotation> ReadPgnAnnotations(Xdw::Handle handle, int page);

}  // namespace folioset::Program

namespace folioset::commands {

// Whether the annotation carries the mark (a value of at least one byte); the
// error of Xdw::Check under `label` when the query fails.
bool HasPgnMark(Xdw::AnnHandle annotation, const std::string& label);

}  // namespace folioset::commands
