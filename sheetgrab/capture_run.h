#pragma once
// One capture run of one drawing, from the command line to the exit code.
#include <string>
#include <vector>

namespace sheetgrab::Program {

// 0 complete; 1 usage, missing drawing or settings, invalid settings, nothing
// to plot or a failed step; 2 the manifest was written but the staged pages
// are not one per layout (some missing, or more documents than layouts);
// 3 no usable output device.
int Main(const std::vector<std::string>& args);

}  // namespace sheetgrab::Program
