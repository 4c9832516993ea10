/*
 * Derives what a fresh print asks for from a binder document's per-page layouts: the distinct
 * layout names, and for each one the rotation of its first page, with names matched regardless of
 * letter case.
 */
#include "folioset/commands/common/print_request.h"

#include <algorithm>

#include "text/compare.h"

namespace folioset::commands {

std::vector<std::string> RecordedLayouts(const Program::BinderDoc& doc) {
  std::vector<std::string> selection;
  for (const std::string& layout : doc.Layouts) {
    if (layout.empty()) continue;
    bool seen = std::any_of(selection.begin(), selection.end(),
                            [&](const std::string& s) { return text::EqualsIgnoreCase(s, layout); });
    if (!seen) selection.push_back(layout);
  }
  return selection;
}

BuiltCache::IntMap RecordedRotations(const Program::BinderDoc& doc) {
  BuiltCache::IntMap rotations;
  // Layouts and Rotates are both indexed by page; a page past the end of Rotates gets rotation 0.
  for (std::size_t p = 0; p < doc.Layouts.size(); ++p) {
    const std::string& layout = doc.Layouts[p];
    if (layout.empty()) continue;
    bool seen = std::any_of(rotations.begin(), rotations.end(),
                            [&](const auto& r) { return text::EqualsIgnoreCase(r.first, layout); });
    // Pages "A", "a", "B" with rotations 90, 0, 180 give (A, 90) and (B, 180).
    if (!seen) rotations.emplace_back(layout, p < doc.Rotates.size() ? doc.Rotates[p] : 0);
  }
  return rotations;
}

}  // namespace folioset::commands
