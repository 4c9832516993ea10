#include "standins/capture/capture_run.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "platform/console.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/folders.h"
#include "platform/path.h"
#include "platform/system.h"
#include "sheetgrab/sanitize.h"
#include "shared/file_sha256.h"
#include "standins/accoreconsole/drawing.h"
#include "standins/capture/capture_settings.h"
#include "standins/xdwapi/format/file_io.h"
#include "standins/xdwapi/tools/fixture_maker.h"
#include "text/compare.h"
#include "text/json_writer.h"

namespace capturestandin {

namespace {

// An A3 sheet, landscape, in 1/100 mm.
constexpr std::int32_t kSheetWidth = 42000;
constexpr std::int32_t kSheetHeight = 29700;

// The value after the first occurrence of `option`, as Sheetgrab reads it.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, const std::string& option) {
  auto it = std::find(args.begin(), args.end(), option);
  // An option given last, with no value after it, counts as absent. For example, {"a.dwg",
  // "--staging"} yields nullopt.
  if (it == args.end() || it + 1 == args.end()) return std::nullopt;
  return *(it + 1);
}

// Splits at '|' and drops empty parts: "A||B|" gives A and B, and "" gives no names.
std::vector<std::string> SplitNames(const std::string& joined) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (;;) {
    std::size_t bar = joined.find('|', start);
    std::string name = joined.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (!name.empty()) names.push_back(name);
    if (bar == std::string::npos) return names;
    start = bar + 1;
  }
}

// The paper-space layouts of a drawing in the console stand-in's format, in
// tab order; none when it is not such a drawing.
std::vector<std::string> DrawingLayouts(const std::string& dwg) {
  std::vector<accorestandin::Layout> layouts;
  // Any failure to read or parse the drawing yields no layouts.
  try {
    layouts = accorestandin::ParseDrawing(platform::ReadAllBytes(dwg)).layouts;
  } catch (const std::exception&) {
    return {};
  }
  // The stable sort keeps file order among equal tabs. Tabs of 0 or less are then left out.
  std::stable_sort(layouts.begin(), layouts.end(), [](const auto& a, const auto& b) { return a.tab < b.tab; });
  std::vector<std::string> names;
  for (const auto& layout : layouts)
    if (layout.tab > 0) names.push_back(layout.name);
  return names;
}

std::vector<std::string> LayoutsToStage(const std::vector<std::string>& args, const CaptureSettings& settings,
                                        const std::string& dwg) {
  // "--layouts" wins even when it names nothing, and then nothing is staged. Next come
  // settings.layouts, then the drawing's tabs, then a lone Layout1.
  if (auto joined = OptionValue(args, "--layouts")) return SplitNames(*joined);
  if (settings.layouts) return *settings.layouts;
  std::vector<std::string> names = DrawingLayouts(dwg);
  return names.empty() ? std::vector<std::string>{"Layout1"} : names;
}

// Sheetgrab's listing: every layout of the drawing, whatever "--layouts" asks.
std::string ScanLine(const CaptureSettings& settings, const std::string& dwg) {
  std::vector<std::string> names;
  if (settings.layouts) names = *settings.layouts;
  else names = DrawingLayouts(dwg);
  // Unlike LayoutsToStage, configured layouts are used even when the list is empty; only the
  // drawing fallback becomes Layout1. Tabs are numbered from 1 in listing order, not by the
  // drawing's own tab numbers.
  if (!settings.layouts && names.empty()) names = {"Layout1"};
  text::JsonWriter out;
  out.BeginObject();
  out.Key("dwg").String(dwg);
  out.Key("layouts").BeginArray();
  for (std::size_t i = 0; i < names.size(); ++i) {
    out.BeginObject();
    out.Key("name").String(names[i]);
    out.Key("tab").Int(std::int64_t(i + 1));
    out.Key("device").String("");
    out.Key("paper").String("");
    out.Key("ctb").String("");
    // The same sheet as kSheetWidth and kSheetHeight divided by 100, for every layout.
    out.Key("paperW").Int(420);
    out.Key("paperH").Int(297);
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
  return out.Text();
}

std::int32_t PagesOf(const CaptureSettings& settings, const std::string& layout) {
  // The first case-insensitive match in settings.pages wins; otherwise pagesPerLayout applies.
  for (const auto& [name, count] : settings.pages)
    if (text::EqualsIgnoreCase(name, layout)) return count;
  return settings.pagesPerLayout;
}

// The runs logged so far, this one included.
std::int32_t LoggedRuns(const std::string& log) {
  // Counts line feeds. Run appends before counting, so the count includes this run. With no log
  // configured, or no log file, it gives 0.
  if (log.empty() || !platform::FileExists(log)) return 0;
  const std::string lines = platform::ReadAllBytes(log);
  return std::int32_t(std::count(lines.begin(), lines.end(), '\n'));
}

void AppendToLog(const std::string& log, const std::vector<std::string>& args) {
  text::JsonWriter line;
  line.BeginArray();
  for (const std::string& arg : args) line.String(arg);
  line.EndArray();
  // Rewrites the whole file: the old contents plus one JSON array line holding the arguments in
  // order.
  std::string before = platform::FileExists(log) ? platform::ReadAllBytes(log) : std::string();
  platform::WriteAllBytes(log, before + line.Text() + "\n");
}

// Pads to two digits: 3 gives "03", and 12 stays "12".
std::string Number2(int n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

struct Staged {
  std::string layout, file;
};

std::string ManifestText(const CaptureSettings& settings, const std::string& dwg, const std::vector<Staged>& staged) {
  // A configured manifestText replaces the whole generated manifest.
  if (settings.manifestText) return *settings.manifestText;
  std::optional<std::string> digest;
  std::optional<text::Ticks> lastWrite;
  // If the second call throws, digest stays set while lastWrite stays empty. A missing value is
  // written as null.
  try {
    digest = shared::Sha256(dwg);
    lastWrite = platform::LastWriteTimeUtc(dwg);
  } catch (const platform::PlatformError&) {
    // A drawing that does not read has neither.
  }
  // A configured manifestDwg replaces the drawing's path in the manifest.
  std::optional<std::string> recorded = settings.manifestDwg ? *settings.manifestDwg : dwg;
  text::JsonWriter out(true);
  out.BeginObject();
  out.Key("dwg").OptString(recorded ? &*recorded : nullptr);
  out.Key("dwgSha256").OptString(digest ? &*digest : nullptr);
  out.Key("dwgLastWriteUtc");
  if (lastWrite) out.DateTime(*lastWrite); else out.Null();
  out.Key("generatedUtc").DateTime(platform::UtcNow());
  out.Key("pages").BeginArray();
  // Indexes count from 1 and cover every staged layout, including one with a negative count that
  // got no file.
  for (std::size_t i = 0; i < staged.size(); ++i) {
    out.BeginObject();
    out.Key("index").Int(std::int64_t(i + 1));
    out.Key("layout").String(staged[i].layout);
    out.Key("file").String(staged[i].file);
    out.Key("device").String("");
    out.Key("paper").String("");
    out.Key("ctb").String("");
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
  return out.Text();
}

int Run(const std::vector<std::string>& args) {
  CaptureSettings settings = LoadCaptureSettings();
  // Logs before anything else, even for an empty argument list, so LoggedRuns counts every call.
  if (!settings.log.empty()) AppendToLog(settings.log, args);
  if (args.empty()) {
    platform::WriteLine("capture stand-in: no drawing given");
    return 1;
  }
  const std::string dwg = platform::FullPath(args[0]);
  // "--scan-only" counts anywhere in the arguments. A configured scanText replaces the generated
  // listing.
  if (std::find(args.begin(), args.end(), "--scan-only") != args.end()) {
    platform::WriteLine(settings.scanText ? *settings.scanText : ScanLine(settings, dwg));
    return settings.scanExitCode;
  }
  std::string staging = platform::CurrentFolder();
  // Staging folder precedence: "--staging", then stagingFolder, then the current folder.
  if (auto value = OptionValue(args, "--staging")) staging = platform::FullPath(*value);
  else if (!settings.stagingFolder.empty()) staging = settings.stagingFolder;
  platform::CreateDirectories(staging);

  const std::string stem = sheetgrab::Program::Sanitize(platform::StemOf(dwg));
  std::vector<Staged> staged;
  int pageNumber = 0;
  for (const std::string& layout : LayoutsToStage(args, settings, dwg)) {
    // Names the file stem__NN_layout.xdw, where NN is the layout's position counted from 1. For
    // example, drawing A-101's second layout Plan gives A-101__02_Plan.xdw, for names that
    // Sanitize leaves as they are.
    Staged page{layout, stem + "__" + Number2(int(staged.size()) + 1) + "_" + sheetgrab::Program::Sanitize(layout) + ".xdw"};
    std::int32_t count = PagesOf(settings, layout);
    // A negative count writes no file but still puts the layout in the manifest. A count of 0
    // writes a document with no pages.
    if (count >= 0) {
      xdwformat::Content content;
      for (std::int32_t p = 0; p < count; ++p)
        content.document.pages.push_back(xdwtools::FixturePage(kSheetWidth, kSheetHeight, ++pageNumber));
      xdwformat::WriteFile(platform::CombinePath(staging, page.file), content);
      platform::WriteLine("  " + layout + "  ->  " + page.file);
    }
    staged.push_back(page);
  }
  // Without manifestRuns, every run qualifies. With it, only runs whose logged count is at most
  // manifestRuns do; manifestRuns 1 writes on the first logged run only. With no log, LoggedRuns
  // gives 0, so every run qualifies.
  const bool manifestRun = !settings.manifestRuns || LoggedRuns(settings.log) <= *settings.manifestRuns;
  if (settings.writeManifest && manifestRun) {
    std::string manifest = platform::CombinePath(staging, stem + ".manifest.json");
    platform::WriteAllBytes(manifest, ManifestText(settings, dwg, staged));
    platform::WriteLine("マニフェスト: " + platform::FileNameOf(manifest));
  }
  return settings.exitCode;
}

}  // namespace

int RunCapture(const std::vector<std::string>& args) {
  try {
    return Run(args);
  } catch (const std::exception& e) {
    platform::WriteLine(std::string("capture stand-in: ") + e.what());
    // Any std::exception, including a failure to load the settings, ends with its message written
    // and exit code 90.
    return 90;
  }
}

}  // namespace capturestandin
