/*
 * Sets up a runnable copy of the built Sheetgrab in a test folder. The capture folders are made
 * first, then the program is copied into "sg" with its settings file beside it. A static check
 * reports any per-user settings file that would be read instead.
 */
#include "testsupport/sheetgrab_copy.h"

#include "platform/filesystem.h"
#include "platform/folders.h"
#include "platform/path.h"
#include "testsupport/build_paths.h"
#include "text/json_writer.h"

namespace testsupport {

SheetgrabCopy::SheetgrabCopy(const std::string& folder, const std::string& staging)
    : folders_(folder), program_(ExecutablePath(platform::CombinePath(folder, "sg"), "Sheetgrab")) {
  platform::CreateDirectories(platform::ParentOf(program_));
  // Overwrites any earlier copy, so a reused folder still gets the current build.
  platform::CopyFileOverwrite(ExecutablePath(BinFolder(), "Sheetgrab"), program_);
  text::JsonWriter writer(true);
  writer.Value(SheetgrabSettings(folders_, staging, {.scan = 60, .plot = 60, .capture = 30}));
  platform::WriteAllBytes(platform::CombinePath(platform::ParentOf(program_), "appsettings.json"), writer.Text());
}

std::optional<std::string> SheetgrabCopy::UserSettingsInTheWay() {
  const std::string path =
      platform::CombinePath(platform::CombinePath(platform::RoamingAppDataFolder(), "Quillmate"), "appsettings.json");
  if (platform::FileExists(path)) return path;
  return std::nullopt;
}

}  // namespace testsupport
