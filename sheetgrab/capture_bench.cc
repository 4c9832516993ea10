// Sheetgrab's own work in a capture of many layouts, beside the waits that a
// capture is built around (the console, the printer, the 300 ms poll).
//   capture_bench [layouts]        50 layouts unless told
// First one whole run through the console and printer stand-ins, the printer
// delivering at once and StableMs 0. Then the same steps one by one with the
// documents already delivered, the collection on a simulated clock, so that
// its poll sleeps (a document is taken on its second sighting, and the folders
// are watched one poll more) take no time and what is left is Sheetgrab's own
// work.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/arguments.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/printers.h"
#include "platform/system.h"
#include "sheetgrab/accore_console.h"
#include "sheetgrab/accore_script.h"
#include "sheetgrab/capture_run.h"
#include "sheetgrab/collection.h"
#include "sheetgrab/config_file.h"
#include "sheetgrab/layout_markers.h"
#include "sheetgrab/manifest.h"
#include "sheetgrab/resources.h"
#include "sheetgrab/staging.h"
#include "testsupport/build_paths.h"
#include "testsupport/simulated_clock.h"
#include "testsupport/standin_settings.h"
#include "testsupport/temp_folder.h"
#include "text/json.h"
#include "text/json_writer.h"

namespace {

using Clock = std::chrono::steady_clock;
using text::JsonValue;
using namespace sheetgrab;

// Used only to express the leftover time of the whole run as a number of poll intervals.
constexpr double kPollSeconds = 0.3;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Measures the steady-clock wall time of one call in seconds.
template <typename F>
double Timed(F&& step) {
  Clock::time_point start = Clock::now();
  step();
  return Seconds(Clock::now() - start);
}

// Prints seconds as milliseconds with one decimal, in a 46-character label column.
void Row(const char* what, double seconds) { std::printf("  %-46s %9.1f ms\n", what, seconds * 1000); }

// Counts only the entries that are not directories.
std::size_t CountDocuments(const std::string& folder) {
  std::size_t n = 0;
  for (const auto& e : platform::ListDirectory(folder)) n += !e.isDirectory;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  auto args = platform::CommandLineArguments(argc, argv);
  // Any argument that std::stoi cannot read throws before any setup is done.
  const int count = args.empty() ? 50 : std::stoi(args[0]);
  platform::AnswerPapersFromStandinList();

  testsupport::TempFolder temp;
#ifdef _WIN32
  // Points the temporary folder, and off Windows the config folder too, into the temp folder.
  platform::SetEnv("TMP", temp / "tmp");
  platform::SetEnv("TEMP", temp / "tmp");
#else
  platform::SetEnv("TMPDIR", temp / "tmp");
  platform::SetEnv("XDG_CONFIG_HOME", temp / "config");
#endif
  const std::string watch = temp / "watch", staging = temp / "staging", plotters = temp / "plotters";
  for (const std::string& f : {temp / "tmp", temp / "config", watch, staging, plotters}) platform::CreateDirectories(f);

  testsupport::StandinSettings standin(temp.Path());
  standin.Set("outputFolder", JsonValue::String(watch));
  standin.Set("plottersFolder", JsonValue::String(plotters));
  standin.AddPrinter("DocuWorks Printer", {{"A3", 297, 420}});

  // A Model layout on tab 0, then `count` layouts on tabs 1 to count, each with the same device,
  // A3 paper of 420 by 297 and one line. With the default 50 that is 51 layouts.
  std::string drawing = "QMDWG 1\nlayout Model\ntab 0\n";
  for (int i = 1; i <= count; ++i) {
    drawing += "layout 平面図 " + std::to_string(i) + "\ntab " + std::to_string(i) +
               "\ndevice DocuWorks Printer\npaper A3\nwidth 420\nheight 297\nline 10 10 410 287\n";
  }
  const std::string dwg = temp.Write("A-101.dwg", drawing);

  JsonValue settings = JsonValue::Object();
  settings.Set("accoreConsole",
               JsonValue::String(testsupport::ExecutablePath(testsupport::StandinsFolder(), "accoreconsole")));
  settings.Set("plotStylesFolder", JsonValue::String(temp / "styles"));
  settings.Set("plottersFolder", JsonValue::String(plotters));
  JsonValue watchFolders = JsonValue::Array();
  watchFolders.Push(JsonValue::String(watch));
  settings.Set("watchFolders", std::move(watchFolders));
  settings.Set("stagingFolder", JsonValue::String(staging));
  for (const char* limit : {"scanTimeoutSec", "plotTimeoutSec", "captureTimeoutSec"})
    settings.Set(limit, JsonValue::Int(120));
  settings.Set("stableMs", JsonValue::Int(0));
  text::JsonWriter settingsText(true);
  settingsText.Value(settings);
  const std::string configPath = temp.Write("appsettings.json", settingsText.Text());

  // One whole run.
  int code = 0;
  std::string output;
  // The console output is captured and shown only when the run fails.
  double whole = Timed([&] {
    platform::ConsoleCapture quiet;
    code = Program::Main({dwg, "--config", configPath});
    output = quiet.Text();
  });
  if (code != 0) {
    std::printf("the whole run ended with exit code %d:\n%s", code, output.c_str());
    return 1;
  }

  // The same steps one by one.
  const Config config = Program::LoadConfig(configPath);
  const std::string work = temp / "work";
  platform::CreateDirectories(work);
  // Held until main returns, so the output of every step below is captured.
  platform::ConsoleCapture quiet;
  AccoreRun scan;
  // The scan time includes writing the script as well as the console run.
  double scanConsole = Timed([&] {
    const std::string script = Program::WriteScript(work, /*plot=*/false, /*device=*/"", /*paper=*/std::nullopt,
                                                    /*plotType=*/5, /*tabs=*/std::nullopt, /*fileDia=*/1);
    scan = Program::RunAccore(config, dwg, script, config.ScanTimeoutSec);
  });
  std::vector<LayoutInfo> layouts;
  double readLayouts = Timed([&] { layouts = Program::ReadLayouts(scan.Output); });
  std::vector<std::string> borrowed;
  std::string device;
  std::optional<std::string> paper;
  double checks = Timed([&] { Program::ResolveResources(config, dwg, layouts, borrowed, nullptr, device, paper); });
  WatchSnapshot snapshot;
  // Taken before the plot run, so it comes before every document that the plot delivers.
  double snapshotTime = Timed([&] { snapshot = Program::SnapshotWatchFolders(config); });
  double plotConsole = Timed([&] {
    const std::string script = Program::WriteScript(work, /*plot=*/true, device, paper, /*plotType=*/5,
                                                    /*tabs=*/std::nullopt, /*fileDia=*/1);
    Program::RunAccore(config, dwg, script, config.PlotTimeoutSec);
  });
  // Waits until `count` documents are in the watch folder and each can be opened, so the timed
  // collection finds them all delivered.
  double delivery = Timed([&] {
    while (CountDocuments(watch) < std::size_t(count)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (const auto& e : platform::ListDirectory(watch))
      while (!Program::CanOpen(platform::CombinePath(watch, e.name)))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  PathSet skipped;
  std::vector<CapturedFile> collected;
  // On this clock the collection's poll sleeps take no time, so capturePasses measures only the
  // passes themselves.
  testsupport::SimulatedClock polls;
  double capturePasses = Timed([&] { collected = Program::Capture(config, snapshot, count, dwg, skipped, polls); });
  std::vector<StagedPage> staged;
  double stage = Timed([&] { staged = Program::Stage(config, dwg, layouts, collected); });
  double manifest = Timed([&] {
    Program::WriteManifest(config, dwg, Program::ReadPrintedDrawing(dwg), layouts, staged);
  });
  // Both counts have to equal `count`; otherwise the timings are not printed.
  if (collected.size() != std::size_t(count) || staged.size() != std::size_t(count)) {
    std::printf("the step-by-step capture collected %zu and staged %zu of %d\n", collected.size(), staged.size(),
                count);
    return 1;
  }

  const double own = readLayouts + checks + snapshotTime + capturePasses + stage + manifest;
  std::printf("Capture of %d layouts (console and printer stand-ins, StableMs 0)\n", count);
  Row("whole run, wall time", whole);
  std::printf(" the same steps one by one:\n");
  Row("console: scan run (stand-in)", scanConsole);
  Row("console: plot run (stand-in)", plotConsole);
  Row("printer: delivery after the console ended", delivery);
  Row("read layouts", readLayouts);
  Row("device, paper and plot-style checks", checks);
  Row("snapshot of the watch folders", snapshotTime);
  Row("collection passes, without the poll sleeps", capturePasses);
  Row("staging", stage);
  Row("manifest with the drawing's digest", manifest);
  Row("Sheetgrab's own work", own);
  // What the whole run spent beyond both console runs and the own work. For example, 0.9 s left
  // over prints as 3.0 poll intervals on the next line.
  Row("whole run beyond console runs and own work", whole - scanConsole - plotConsole - own);
  std::printf(" (the last row is the collection's polls waiting for the printer: %.1f poll intervals)\n",
              (whole - scanConsole - plotConsole - own) / kPollSeconds);
  return 0;
}
