#pragma once
// The printer documents present in the watch folders before a plot run, so
// that only documents that appear afterwards are collected.
#include <set>
#include <string>
#include <vector>

#include "text/compare.h"

namespace sheetgrab {

// Paths and folders are Windows names: compared without regard to case.
using PathSet = std::set<std::string, text::LessIgnoreCase>;

struct WatchedFolder {
  std::string Folder;  // as written in the settings
  PathSet Documents;   // full paths of the ".xdw" files directly in it

  bool operator==(const WatchedFolder&) const = default;
};

// Folders in the order first met in the settings, each once (ignoring case).
using WatchSnapshot = std::vector<WatchedFolder>;

}  // namespace sheetgrab
