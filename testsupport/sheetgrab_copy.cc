#include "testsupport/sheetgrab_copy.h"

#include "platform/filesystem.h"
#include "platform/folders.h"
#include "platform/path.h"
#include "platform/system.h"
#include "testsupport/build_paths.h"
#include "text/json.h"
#include "text/json_writer.h"

namespace testsupport {

namespace {

using text::JsonValue;

JsonValue Str(const std::string& s) { return JsonValue::String(s); }

}  // namespace

const std::string& DocumentPrinter() {
  static const std::string name = "DocuWorks Printer " + platform::NewGuid().substr(0, 8);
  return name;
}

SheetgrabCopy::SheetgrabCopy(const std::string& folder, const std::string& staging)
    : watch_(platform::CombinePath(folder, "watch")),
      program_(ExecutablePath(platform::CombinePath(folder, "sg"), "Sheetgrab")),
      standin_(folder) {
  const std::string plotters = platform::CombinePath(folder, "plotters");
  const std::string styles = platform::CombinePath(folder, "styles");
  for (const std::string& f : {watch_, plotters, styles, platform::ParentOf(program_)}) platform::CreateDirectories(f);
  platform::WriteAllBytes(platform::CombinePath(styles, "mono.ctb"), "ctb");
  standin_.Set("outputFolder", Str(watch_));
  standin_.Set("plottersFolder", Str(plotters));
  standin_.Set("documentPrinter", Str(DocumentPrinter()));
  standin_.AddPrinter(DocumentPrinter(), {{"A3", 297, 420}});
  standin_.Save();

  platform::CopyFileOverwrite(ExecutablePath(BinFolder(), "Sheetgrab"), program_);
  JsonValue settings = JsonValue::Object();
  settings.Set("accoreConsole", Str(ExecutablePath(StandinsFolder(), "accoreconsole")));
  settings.Set("plotStylesFolder", Str(styles));
  settings.Set("plottersFolder", Str(plotters));
  JsonValue watchFolders = JsonValue::Array();
  watchFolders.Push(Str(watch_));
  settings.Set("watchFolders", std::move(watchFolders));
  settings.Set("stagingFolder", Str(staging));
  settings.Set("scanTimeoutSec", JsonValue::Int(60));
  settings.Set("plotTimeoutSec", JsonValue::Int(60));
  settings.Set("captureTimeoutSec", JsonValue::Int(30));
  settings.Set("stableMs", JsonValue::Int(0));
  settings.Set("plotRetries", JsonValue::Int(0));
  text::JsonWriter writer(true);
  writer.Value(settings);
  platform::WriteAllBytes(platform::CombinePath(platform::ParentOf(program_), "appsettings.json"), writer.Text());
}

std::optional<std::string> SheetgrabCopy::UserSettingsInTheWay() {
  const std::string path =
      platform::CombinePath(platform::CombinePath(platform::RoamingAppDataFolder(), "Quillmate"), "appsettings.json");
  if (platform::FileExists(path)) return path;
  return std::nullopt;
}

}  // namespace testsupport
