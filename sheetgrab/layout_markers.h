#pragma once
// The layout list that a console script prints as marker lines.
#include <string_view>
#include <vector>

#include "sheetgrab/layout_info.h"

namespace sheetgrab::Program {

struct LayoutScan {
  std::vector<LayoutInfo> Layouts;
  // A marker line was passed over: a layout the console knows is not listed.
  bool SkippedMarker = false;

  bool operator==(const LayoutScan&) const = default;
};

// ReadLayouts, telling also whether any marker line could not be read.
LayoutScan ScanLayouts(std::string_view output);

// Every well-formed marker line of `output`, the first line for a tab
// winning, ordered by tab. Anything else in the output is passed over.
std::vector<LayoutInfo> ReadLayouts(std::string_view output);

}  // namespace sheetgrab::Program
