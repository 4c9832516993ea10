#pragma once
// The layout list that a console script prints as marker lines.
#include <string_view>
#include <vector>

#include "sheetgrab/layout_info.h"

namespace sheetgrab::Program {

// Every well-formed marker line of `output`, the first line for a tab
// winning, ordered by tab. Anything else in the output is passed over.
std::vector<LayoutInfo> ReadLayouts(std::string_view output);

}  // namespace sheetgrab::Program
