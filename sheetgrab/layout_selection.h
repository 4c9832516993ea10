#pragma once
// The layouts that "--layouts" asks for.
#include <string>
#include <vector>

#include "sheetgrab/layout_info.h"

namespace sheetgrab::Program {

// The layouts whose names were requested (ignoring case), in tab order. Warns
// about each requested name the drawing lacks and lists the layouts left out.
std::vector<LayoutInfo> SelectLayouts(const std::vector<LayoutInfo>& layouts,
                                      const std::vector<std::string>& requested);

}  // namespace sheetgrab::Program
