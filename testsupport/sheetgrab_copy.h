#pragma once
// A copy of the built Sheetgrab with its settings beside it, as Folioset
// starts it (without "--config"), printing through the console and printer
// stand-ins to a document printer of the test binary's own.
#include <optional>
#include <string>

#include "testsupport/capture_folders.h"
#include "testsupport/standin_settings.h"

namespace testsupport {

class SheetgrabCopy {
 public:
  // Makes "watch", "plotters", "styles" (holding "mono.ctb") and "sg" in
  // `folder`, the stand-ins' settings there too, and in "sg" the copy with
  // its "appsettings.json": the stand-ins, those folders, no retries,
  // StableMs 0, and `staging` as the staging folder ("" lets "--staging"
  // decide). The document printer takes A3.
  SheetgrabCopy(const std::string& folder, const std::string& staging);

  const std::string& Program() const { return program_; }
  const std::string& Watch() const { return folders_.watch; }
  StandinSettings& Standin() { return folders_.standin; }

  // The signed-in user's own settings, which the copy would read instead of
  // those beside it, when there are any.
  static std::optional<std::string> UserSettingsInTheWay();

 private:
  CaptureFolders folders_;
  std::string program_;
};

}  // namespace testsupport
