#pragma once
// Collecting the documents that the DocuWorks Printer writes into the watch
// folders while a drawing is plotted.
#include <string>
#include <vector>

#include "shared/wait_clock.h"
#include "sheetgrab/captured_file.h"
#include "sheetgrab/config.h"
#include "sheetgrab/watch_snapshot.h"

namespace sheetgrab::Program {

// The ".xdw" documents now in every watch folder; a folder that is missing
// (or cannot be listed) is watched with an empty set.
WatchSnapshot SnapshotWatchFolders(const Config& config);

// True when the file opens for reading while others may only read it: the
// printer still writing it makes this fail.
bool CanOpen(const std::string& path);

// Polls the snapshot's folders until `expected` new documents named after the
// drawing have stopped growing and can be opened, or the capture time-out
// passes. New documents named after something else go into `skipped` and are
// never touched. Once `expected` is reached the folders are watched for one
// stable period more. Returns the accepted documents in page order. The polls and
// the time-out run on `clock`.
std::vector<CapturedFile> Capture(const Config& config, const WatchSnapshot& snapshot, int expected,
                                  const std::string& dwgPath, PathSet& skipped,
                                  shared::WaitClock& clock = shared::WaitClock::Real());

// New documents named after the drawing that are in the snapshot's folders
// now but not among `taken`: still being written, or more than were expected.
std::vector<std::string> DocumentsLeftBehind(const WatchSnapshot& snapshot, const std::vector<CapturedFile>& taken,
                                             const std::string& dwgPath);

// Sums up the documents passed over as not this drawing's, then empties the set.
void ReportSkipped(PathSet& skipped);

}  // namespace sheetgrab::Program
