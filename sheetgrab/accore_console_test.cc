#include "sheetgrab/accore_console.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"
#include "sheetgrab/accore_script.h"
#include "sheetgrab/layout_markers.h"
#include "standins/xdwapi/format/file_io.h"
#include "testsupport/build_paths.h"
#include "testsupport/clock_started_by_file.h"
#include "testsupport/standin_settings.h"
#include "testsupport/temp_folder.h"
#include "text/json.h"

namespace sheetgrab {
namespace {

using namespace std::chrono_literals;

TEST(AccoreLimit, NeverOverflows) {
  struct Case {
    std::int32_t seconds;
    std::int64_t ms;
  };
  for (Case c : {Case{-5, 0}, Case{INT32_MIN, 0}, Case{0, 0}, Case{1, 1000}, Case{2147483, 2147483000},
                 Case{2147484, INT32_MAX}, Case{INT32_MAX, INT32_MAX}}) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(Program::AccoreLimit(c.seconds).count(), c.ms);
  }
}

// A drawing of the console stand-in's format with three paper-space layouts
// (and model space), in a folder whose name has blanks and Japanese in it.
// "PRINTER" stands for the test's own document printer.
const char kDrawing[] =
    "QMDWG 1\n"
    "layout Model\n"
    "tab 0\n"
    "layout 断面\n"
    "tab 3\n"
    "device PRINTER\n"
    "paper A4\n"
    "width 210\n"
    "height 297\n"
    "line 10 10 200 287\n"
    "layout Plan\n"
    "tab 1\n"
    "device PRINTER\n"
    "paper A3\n"
    "ctb mono.ctb\n"
    "width 420\n"
    "height 297\n"
    "plottype 4\n"
    "line 0 0 420 297\n"
    "layout Elevation\n"
    "tab 2\n"
    "device PRINTER\n"
    "paper A3\n"
    "width 420\n"
    "height 297\n";

class AccoreConsoleTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::CreateDirectories(drawings_);
    std::string drawing = kDrawing;
    for (std::size_t at; (at = drawing.find("PRINTER")) != std::string::npos;) drawing.replace(at, 7, printer_);
    platform::WriteAllBytes(dwg_, drawing);
    settings_.Set("outputFolder", text::JsonValue::String(out_));
    // A name of its own: the Windows registry is shared with tests running beside this one.
    settings_.Set("documentPrinter", text::JsonValue::String(printer_));
    settings_.AddPrinter(printer_, {{"A3", 297, 420}, {"A4", 210, 297}});
    cfg_.AccoreConsole = testsupport::ExecutablePath(testsupport::StandinsFolder(), "accoreconsole");
  }

  // Waits (bounded) for `count` whole documents in the output folder.
  std::vector<std::string> AwaitDocuments(std::size_t count) {
    std::vector<std::string> names;
    for (int i = 0; i < 600; ++i) {
      names.clear();
      if (platform::DirectoryExists(out_))
        for (const auto& e : platform::ListDirectory(out_))
          if (e.name.size() > 4 && e.name.substr(e.name.size() - 4) == ".xdw") names.push_back(e.name);
      bool complete = names.size() >= count;
      for (const std::string& n : names) {
        try {
          complete = complete && xdwformat::ReadFile(platform::CombinePath(out_, n)).has_value();
        } catch (const platform::PlatformError&) {
          complete = false;  // still held by the printer
        }
      }
      if (complete) break;
      std::this_thread::sleep_for(50ms);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  testsupport::TempFolder dir_;
  testsupport::StandinSettings settings_{dir_.Path()};
  std::string printer_ = "DocuWorks Printer " + platform::NewGuid().substr(0, 8);
  std::string drawings_ = dir_ / "図面 フォルダ";
  std::string dwg_ = platform::CombinePath(drawings_, "A-101 平面図.dwg");
  std::string out_ = dir_ / "printed";
  Config cfg_;
};

TEST_F(AccoreConsoleTest, ScansAndPlotsThreeLayoutsIntoStandinDocuments) {
  std::string work = dir_ / "work";
  platform::CreateDirectories(work);
  std::string scan = Program::WriteScript(work, false, "", std::nullopt, 5, std::nullopt, 1);
  AccoreRun scanned = Program::RunAccore(cfg_, dwg_, scan, 60);
  EXPECT_TRUE(scanned.ExitedInTime);
  std::vector<LayoutInfo> layouts = Program::ReadLayouts(scanned.Output);
  ASSERT_EQ(layouts.size(), 3u) << scanned.Output;
  EXPECT_EQ(layouts[0], (LayoutInfo{"Plan", 1, printer_, "A3", "mono.ctb", 420, 297, 4}));
  EXPECT_EQ(layouts[1], (LayoutInfo{"Elevation", 2, printer_, "A3", "", 420, 297, 5}));
  EXPECT_EQ(layouts[2], (LayoutInfo{"断面", 3, printer_, "A4", "", 210, 297, 5}));
  // Every line arrived whole and ended by CR LF.
  EXPECT_NE(scanned.Output.find("\r\n@@@L|Plan|1|" + printer_ + "|A3|mono.ctb|420.00|297.00|4|end\r\n"),
            std::string::npos);
  EXPECT_EQ(scanned.Output.substr(scanned.Output.size() - 2), "\r\n");
  EXPECT_FALSE(platform::DirectoryExists(out_));  // a scan prints nothing

  std::string plot = Program::WriteScript(work, true, "", std::nullopt, 5, std::nullopt, 1);
  AccoreRun plotted = Program::RunAccore(cfg_, dwg_, plot, 60);
  EXPECT_TRUE(plotted.ExitedInTime);
  EXPECT_EQ(Program::ReadLayouts(plotted.Output), layouts);
  std::vector<std::string> names = AwaitDocuments(3);
  ASSERT_EQ(names, (std::vector<std::string>{"A-101 平面図-2.xdw", "A-101 平面図-3.xdw", "A-101 平面図.xdw"}));
  // In plot order: Plan, Elevation, 断面, each page sized from its paper.
  struct Page {
    const char* name;
    std::int32_t w, h;
  };
  for (Page p : {Page{"A-101 平面図.xdw", 42000, 29700}, Page{"A-101 平面図-2.xdw", 42000, 29700},
                 Page{"A-101 平面図-3.xdw", 21000, 29700}}) {
    SCOPED_TRACE(p.name);
    auto doc = xdwformat::ReadFile(platform::CombinePath(out_, p.name));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->document.pages.size(), 1u);
    EXPECT_EQ(doc->document.pages[0].width, p.w);
    EXPECT_EQ(doc->document.pages[0].height, p.h);
    EXPECT_FALSE(doc->document.pages[0].strokes.empty());
  }

  // A retry of selected tabs to a substitute device and paper.
  std::string retry = Program::WriteScript(work, true, printer_, "A3", 5, std::vector<std::int32_t>{2}, 1);
  EXPECT_EQ(platform::FileNameOf(retry), "plot_retry.scr");
  AccoreRun retried = Program::RunAccore(cfg_, dwg_, retry, 60);
  EXPECT_NE(retried.Output.find("Plotting layout Elevation to " + printer_ + "..."), std::string::npos);
  EXPECT_EQ(retried.Output.find("Plotting layout Plan"), std::string::npos);
  EXPECT_EQ(AwaitDocuments(4).size(), 4u);
  auto doc = xdwformat::ReadFile(platform::CombinePath(out_, "A-101 平面図-4.xdw"));
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->document.pages.at(0).width, 42000);  // A3 turned to lie like the sheet
}

TEST_F(AccoreConsoleTest, ConsoleOutlivingItsLimitIsKilledWithItsGrandchild) {
  std::string held = dir_ / "held-by-grandchild";
  settings_.Set("hang", text::JsonValue::String("scan"));
  settings_.Set("holdFile", text::JsonValue::String(held));
  settings_.Save();
  std::string script = Program::WriteScript(dir_.Path(), false, "", std::nullopt, 5, std::nullopt, 1);
  // The console hangs for good; the limit counts from its grandchild's start,
  // which a loaded Wine can take seconds for.
  testsupport::ClockStartedByFile clock(shared::WaitClock::Real(), held + ".ready");
  AccoreRun run = Program::RunAccore(cfg_, dwg_, script, 1, clock);
  EXPECT_FALSE(run.ExitedInTime);
  // What the console wrote before it was killed is kept.
  EXPECT_EQ(Program::ReadLayouts(run.Output).size(), 3u) << run.Output;
  // The grandchild held its file before the kill ...
  ASSERT_NE(run.Output.find("Spooler holding " + held), std::string::npos) << run.Output;
  // ... and lets go of it once the whole tree is gone.
  bool released = false;
  for (int i = 0; i < 200 && !released; ++i) {
    try {
      platform::File::Open(held, platform::Access::ReadWrite, platform::Share::None,
                           platform::Disposition::OpenExisting);
      released = true;
    } catch (const platform::PlatformError&) {
      std::this_thread::sleep_for(50ms);
    }
  }
  EXPECT_TRUE(released);
}

TEST_F(AccoreConsoleTest, PrinterOutlivesAKilledConsole) {
  // The printer starts its documents only after the console has been killed
  // with its whole tree; they come all the same.
  const std::string held = dir_ / "held-by-grandchild";
  settings_.Set("hang", text::JsonValue::String("plot"));
  settings_.Set("holdFile", text::JsonValue::String(held));
  settings_.Set("printDelayMs", text::JsonValue::Int(1500));
  settings_.Save();
  std::string script = Program::WriteScript(dir_.Path(), true, "", std::nullopt, 5, std::vector<std::int32_t>{1, 3}, 1);
  // The limit counts from the hang, after the printer has been started.
  testsupport::ClockStartedByFile clock(shared::WaitClock::Real(), held + ".ready");
  AccoreRun run = Program::RunAccore(cfg_, dwg_, script, 1, clock);
  EXPECT_FALSE(run.ExitedInTime);
  EXPECT_EQ(AwaitDocuments(2).size(), 2u);
}

TEST_F(AccoreConsoleTest, LimitOfZeroKillsAtOnce) {
  settings_.Set("hang", text::JsonValue::String("scan"));
  settings_.Set("hangMs", text::JsonValue::Int(60'000));
  settings_.Save();
  std::string script = Program::WriteScript(dir_.Path(), false, "", std::nullopt, 5, std::nullopt, 1);
  EXPECT_FALSE(Program::RunAccore(cfg_, dwg_, script, 0).ExitedInTime);
  EXPECT_FALSE(Program::RunAccore(cfg_, dwg_, script, -1).ExitedInTime);
}

TEST_F(AccoreConsoleTest, ConsoleThatCannotStartThrows) {
  cfg_.AccoreConsole = dir_ / "no-console";
  EXPECT_THROW(Program::RunAccore(cfg_, dwg_, dwg_, 5), platform::PlatformError);
}

}  // namespace
}  // namespace sheetgrab
