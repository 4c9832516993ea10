#include "testsupport/capture_folders.h"

#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"
#include "testsupport/build_paths.h"

namespace testsupport {
namespace {

using text::JsonValue;

JsonValue Str(const std::string& s) { return JsonValue::String(s); }

}  // namespace

const std::string& DocumentPrinter() {
  static const std::string name = "DocuWorks Printer " + platform::NewGuid().substr(0, 8);
  return name;
}

CaptureFolders::CaptureFolders(const std::string& folder)
    : watch(platform::CombinePath(folder, "watch")),
      plotters(platform::CombinePath(folder, "plotters")),
      styles(platform::CombinePath(folder, "styles")),
      standin(folder) {
  for (const std::string& f : {watch, plotters, styles}) platform::CreateDirectories(f);
  platform::WriteAllBytes(platform::CombinePath(styles, "mono.ctb"), "ctb");
  standin.Set("outputFolder", Str(watch));
  standin.Set("plottersFolder", Str(plotters));
  standin.Set("documentPrinter", Str(DocumentPrinter()));
  standin.AddPrinter(DocumentPrinter(), {{"A3", 297, 420}});
  standin.Save();
}

JsonValue SheetgrabSettings(const CaptureFolders& folders, const std::string& staging, const CaptureLimits& limits) {
  JsonValue settings = JsonValue::Object();
  settings.Set("accoreConsole", Str(ExecutablePath(StandinsFolder(), "accoreconsole")));
  settings.Set("plotStylesFolder", Str(folders.styles));
  settings.Set("plottersFolder", Str(folders.plotters));
  JsonValue watchFolders = JsonValue::Array();
  watchFolders.Push(Str(folders.watch));
  settings.Set("watchFolders", std::move(watchFolders));
  settings.Set("stagingFolder", Str(staging));
  settings.Set("scanTimeoutSec", JsonValue::Int(limits.scan));
  settings.Set("plotTimeoutSec", JsonValue::Int(limits.plot));
  settings.Set("captureTimeoutSec", JsonValue::Int(limits.capture));
  settings.Set("stableMs", JsonValue::Int(0));
  settings.Set("plotRetries", JsonValue::Int(0));
  return settings;
}

}  // namespace testsupport
