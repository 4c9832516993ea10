#pragma once
// One layout's printed document after it was moved into the staging folder.
#include <string>

namespace sheetgrab {

struct StagedPage {
  std::string Layout;
  std::string Path;  // full path in the staging folder

  bool operator==(const StagedPage&) const = default;
};

}  // namespace sheetgrab
