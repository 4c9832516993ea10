#pragma once
// What one run of the CAD core console gave back.
#include <string>

namespace sheetgrab {

struct AccoreRun {
  std::string Output;         // every line of its standard output, each followed by CR LF
  bool ExitedInTime = false;  // false: it was killed on its time limit

  bool operator==(const AccoreRun&) const = default;
};

}  // namespace sheetgrab
