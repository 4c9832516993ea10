#pragma once
// The printer documents present in the watch folders before a plot run, so
// that only documents that appear afterwards are collected.
#include <string>
#include <vector>

#include "sheetgrab/path_set.h"

namespace sheetgrab {

struct WatchedFolder {
  std::string Folder;  // as written in the settings
  PathSet Documents;   // full paths of the ".xdw" files directly in it

  bool operator==(const WatchedFolder&) const = default;
};

// Folders in the order first met in the settings, each once (ignoring case).
using WatchSnapshot = std::vector<WatchedFolder>;

}  // namespace sheetgrab
