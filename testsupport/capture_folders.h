#pragma once
// The world a Sheetgrab capture run prints through: its folders, the console
// and printer stand-ins' settings, and Sheetgrab's own settings pointing at
// them.
#include <string>

#include "testsupport/standin_settings.h"
#include "text/json.h"

namespace testsupport {

// "DocuWorks Printer" and a tag of this test binary's own: the printers that
// tests install are machine-wide on Windows, and another test binary running
// beside this one removes its own when it is done.
const std::string& DocumentPrinter();

// Makes "watch", "plotters" and "styles" (holding "mono.ctb") in `folder`,
// and the stand-ins' settings there: the console writes into "watch", the
// document printer takes A3.
struct CaptureFolders {
  explicit CaptureFolders(const std::string& folder);

  std::string watch;
  std::string plotters;
  std::string styles;
  StandinSettings standin;
};

// In seconds of the run's clock.
struct CaptureLimits {
  int scan = 60;
  int plot = 60;
  int capture = 30;
};

// Sheetgrab's settings for a run through `folders`: the console stand-in,
// those folders, `staging` ("" lets "--staging" decide), the limits, no
// retries, StableMs 0.
text::JsonValue SheetgrabSettings(const CaptureFolders& folders, const std::string& staging,
                                  const CaptureLimits& limits);

}  // namespace testsupport
