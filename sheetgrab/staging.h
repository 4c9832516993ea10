#pragma once
// Moving the collected printer documents into the staging folder under
// systematic names: "<drawing>__<NN>_<layout>.xdw".
#include <string>
#include <vector>

#include "sheetgrab/captured_file.h"
#include "sheetgrab/config.h"
#include "sheetgrab/layout_info.h"
#include "sheetgrab/staged_page.h"

namespace sheetgrab::Program {

// The i-th document belongs to the i-th plotted layout ("unknown<i+1>" beyond
// them). A document that cannot be moved is reported, left where it is and
// left out; its number is not reused. Returns the staged pages in page order.
std::vector<StagedPage> Stage(const Config& config, const std::string& dwgPath,
                              const std::vector<LayoutInfo>& layouts, const std::vector<CapturedFile>& collected);

}  // namespace sheetgrab::Program
