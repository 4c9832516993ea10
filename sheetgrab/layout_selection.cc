/*
 * Picks the requested layouts, matching names without regard to case. The first pass warns once
 * per distinct requested name that no layout has. The second pass keeps the drawing's order and
 * gathers the other names into a comma list, printed only when some layout was left out.
 */
#include "sheetgrab/layout_selection.h"

#include <algorithm>
#include <set>

#include "platform/console.h"
#include "text/compare.h"
#include "text/one_line.h"

namespace sheetgrab::Program {

std::vector<LayoutInfo> SelectLayouts(const std::vector<LayoutInfo>& layouts,
                                      const std::vector<std::string>& requested) {
  std::set<std::string, text::LessIgnoreCase> wanted;
  for (const std::string& name : requested) {
    // The set ignores case, so "X" after "x" is a duplicate and gets no second warning.
    if (!wanted.insert(name).second) continue;
    bool present = std::any_of(layouts.begin(), layouts.end(),
                               [&](const LayoutInfo& l) { return text::EqualsIgnoreCase(l.Name, name); });
    if (!present) platform::WriteLine("警告: レイアウト " + text::OnOneLine(name) + " は DWG に存在しません（削除または改名された可能性）。");
  }
  std::vector<LayoutInfo> selected;
  std::string leftOut;
  for (const LayoutInfo& layout : layouts) {
    if (wanted.contains(layout.Name)) {
      selected.push_back(layout);
    } else {
      // Worked example: with A, B and 平面 and only A wanted, leftOut becomes "B, 平面".
      leftOut += (leftOut.empty() ? "" : ", ") + layout.Name;
    }
  }
  if (selected.size() < layouts.size()) platform::WriteLine("対象外のレイアウト: " + text::OnOneLine(leftOut));
  return selected;
}

}  // namespace sheetgrab::Program
