#pragma once
// One run of the capture stand-in: Sheetgrab's command line in, staged
// documents, a manifest and an exit code out, as the settings script them.
#include <string>
#include <vector>

namespace capturestandin {

int RunCapture(const std::vector<std::string>& args);

}  // namespace capturestandin
