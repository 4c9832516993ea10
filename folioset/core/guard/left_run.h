#pragma once
// What a run's marker tells of the binder once nobody runs: the story that
// "status" tells and that the next run and "restore" recover from.
#include <optional>
#include <string>

#include "folioset/core/guard/side_files.h"

namespace folioset {

// What the run did to the binder.
enum class RunProgress { NotWritten, Writing, WritesDone };

struct LeftRun {
  std::string Command;  // "" when the record cannot be read
  RunProgress Progress = RunProgress::NotWritten;
};

// Judges the marker's bytes (none: they cannot be read) against the side
// files. An empty marker was made by a run that never wrote. A record that
// cannot be read counts as half-written. A run that recorded that it was
// about to change the binder, but left it byte for byte as its copy of the
// state before, did not write it; nor did a run that was creating the binder
// and left none, while one whose binder is in place finished.
LeftRun ReadLeftRun(const SideFiles& files, const std::optional<std::string>& markerBytes);

}  // namespace folioset
