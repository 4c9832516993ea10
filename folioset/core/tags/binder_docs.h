#pragma once
// The per-document view of a binder, summed up from the source tags of its
// pages: the view that the commands keeping a binder in step work on.
#include <cstdint>
#include <string>
#include <vector>

#include "folioset/core/xdw/failed_read.h"

namespace folioset::Program {

struct BinderDoc {
  std::int32_t Index = 0;  // 1-based position in the binder
  // The drawing as found now, else as recorded; "" for a document added by hand.
  std::string Dwg;
  std::string Hash;  // the first recorded digest, or ""
  std::int32_t Pages = 0;
  std::int32_t FirstGlobalPage = 0;  // binder-wide number of its first page
  std::vector<std::string> Layouts;  // per page, "" for a page without one
  std::vector<std::int32_t> Rotates;  // per page, 0 for a page without one
  // It has a recorded drawing and a page without a tag or with another drawing.
  bool HasForeignPages = false;
  std::string PathMode;  // "abs", "rel" or "same"
  std::string Rel;       // the first recorded relative path, or ""
  std::string Recorded;  // the first recorded drawing exactly as stored, or ""

  // By value, the lists by content.
  bool operator==(const BinderDoc&) const = default;
};

// One entry per document, in binder order. Opens the binder read-only and
// closes it again on every path; OperationError when the binder or a
// document's information cannot be read (no partial list). A page's tag that
// cannot be read is taken as `failed` says (ReadTagFull).
std::vector<BinderDoc> ReadBinderDocs(const std::string& binder, FailedRead failed);

}  // namespace folioset::Program
