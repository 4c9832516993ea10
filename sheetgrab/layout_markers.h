#pragma once
// The layout list that a console script prints as marker lines.
#include <string>
#include <string_view>
#include <vector>

#include "sheetgrab/layout_info.h"

namespace sheetgrab::Program {

struct LayoutScan {
  std::vector<LayoutInfo> Layouts;
  // The marker lines passed over, each from its marker on and once: layouts
  // the console knows that are not listed.
  std::vector<std::string> Unreadable;

  bool operator==(const LayoutScan&) const = default;
};

// ReadLayouts, telling also which marker lines could not be read.
LayoutScan ScanLayouts(std::string_view output);

// Every well-formed marker line of `output`, the first line for a tab
// winning, ordered by tab. Anything else in the output is passed over.
std::vector<LayoutInfo> ReadLayouts(std::string_view output);

}  // namespace sheetgrab::Program
