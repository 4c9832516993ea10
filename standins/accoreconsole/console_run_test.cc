// The console stand-in run as a program: what tests of Sheetgrab rely on.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/system.h"
#include "text/compare.h"
#include "sheetgrab/accore_script.h"
#include "platform/error.h"
#include "platform/file.h"
#include "standins/xdwapi/format/codec.h"
#include "standins/xdwapi/format/file_io.h"
#include "standins/xdwapi/format/one_page.h"
#include "testsupport/build_paths.h"
#include "testsupport/helper_process.h"
#include "testsupport/standin_settings.h"
#include "testsupport/temp_folder.h"
#include "text/json.h"

namespace accorestandin {
namespace {

using sheetgrab::Program::ScriptText;
using namespace std::chrono_literals;

struct Ran {
  int exitCode;
  std::string output;  // lines joined by "\n"
};

Ran RunStandin(const std::vector<std::string>& args) {
  testsupport::HelperProcess owner(
      {testsupport::ExecutablePath(testsupport::StandinsFolder(), "accoreconsole"), args, true});
  platform::Process& p = *owner;
  auto text = std::make_shared<std::pair<std::mutex, std::string>>();
  p.ReadUtf16Lines([text](std::string line) {
    std::lock_guard<std::mutex> lock(text->first);
    text->second += line + "\n";
  });
  int code = p.WaitForExit();
  // The exit code alone does not mean every line has been read, so the end of the output is
  // awaited too, for at most ten seconds, since a hang's spooler shares the console's output.
  p.WaitForOutputEnd(10s);
  // Locked again because the callback may still be appending if the output wait gave up.
  std::lock_guard<std::mutex> lock(text->first);
  return {code, text->second};
}

// Counts hits that may overlap, since each search restarts one past the last hit: "aaa" in "aaaa"
// is found at 0 and 1, giving "2". A string result shows plainly in a failed EXPECT_EQ.
std::string Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return std::to_string(n);
}

// Waits until the printer has let go of `doc`: it holds each document
// without sharing while it writes it. False when it never does.
bool AwaitPrinted(const std::string& doc) {
  // Up to 400 tries 25 ms apart, about ten seconds. The opened file is a temporary and is closed
  // at once. Any PlatformError counts as still held, so a document that never appears also ends in
  // false.
  for (int i = 0; i < 400; ++i) {
    try {
      platform::File::Open(doc, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting);
      return true;
    } catch (const platform::PlatformError&) {
    }
    std::this_thread::sleep_for(25ms);
  }
  return false;
}

// Each test gets its own temporary folder holding the drawing, the script, the settings and the
// plotter configuration Have.pc3; documents are expected in its "out" subfolder.
class ConsoleRunTest : public testing::Test {
 protected:
  // The plotters folder is the temporary folder itself, so "Have.pc3" is found there while
  // "Missing.pc3" is not; the document printer is listed with one paper, A3 at 297 by 420 mm.
  void SetUp() override {
    settings_.Set("outputFolder", text::JsonValue::String(out_));
    settings_.Set("plottersFolder", text::JsonValue::String(dir_.Path()));
    // A name of its own: the Windows registry is shared with tests running beside this one.
    settings_.Set("documentPrinter", text::JsonValue::String(printer_));
    settings_.AddPrinter(printer_, {{"A3", 297, 420}});
    dir_.Write("Have.pc3", "");
  }
  // Every drawing is named Plan.dwg, which is why documents take the stem "Plan" unless
  // "documentName" is set.
  std::string Drawing(const std::string& body) { return dir_.Write("Plan.dwg", "QMDWG 1\n" + body); }
  std::string Script(const std::string& text) { return dir_.Write("s.scr", text); }
  Ran Plot(const std::string& drawingBody, const std::string& script) {
    return RunStandin({"/i", Drawing(drawingBody), "/s", Script(script)});
  }
  // The documents once the printer is done: every one written and let go
  // of, or whatever is there after a generous wait.
  std::vector<std::string> Documents(std::size_t expected) {
    // Polls until at least `expected` names are listed or about ten seconds pass, then waits for
    // each to be let go of.
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i) {
      names.clear();
      // Nothing in the fixture creates "out", so it may not exist yet.
      if (platform::DirectoryExists(out_))
        for (const auto& e : platform::ListDirectory(out_)) names.push_back(e.name);
      if (names.size() >= expected) break;
      std::this_thread::sleep_for(25ms);
    }
    for (const std::string& name : names) AwaitPrinted(platform::CombinePath(out_, name));
    // Sorted for comparison: "Other-2.xdw" and "Other-3.xdw" come before "Other.xdw" because '-'
    // sorts before '.'.
    std::sort(names.begin(), names.end());
    return names;
  }

  testsupport::TempFolder dir_;
  testsupport::StandinSettings settings_{dir_.Path()};
  // The first eight characters of a new GUID.
  std::string printer_ = "DocuWorks Printer " + platform::NewGuid().substr(0, 8);
  std::string out_ = dir_ / "out";
};

TEST_F(ConsoleRunTest, RefusesWhatSheetgrabWouldNotDo) {
  std::string dwg = Drawing("layout A\ntab 1\n");
  std::string good = Script(ScriptText(false, "", std::nullopt, 5, std::nullopt, 1));
  EXPECT_EQ(RunStandin({"/i", dwg, "/s", good}).exitCode, 0);
  // Three arguments, a capital "/I" and a fifth argument are all refused with 2: the switches must
  // match exactly and there must be four arguments.
  EXPECT_EQ(RunStandin({"/i", dwg, "/s"}).exitCode, 2);
  EXPECT_EQ(RunStandin({"/I", dwg, "/s", good}).exitCode, 2);
  EXPECT_EQ(RunStandin({"/i", dwg, "/s", good, "extra"}).exitCode, 2);
  std::string bad = ScriptText(false, "", std::nullopt, 5, std::nullopt, 1);
  // Spoiling a single character of a script that passes must get it refused with 3, and before any
  // layout marker is said.
  bad[40] = '#';
  Ran refused = RunStandin({"/i", dwg, "/s", dir_.Write("bad.scr", bad)});
  EXPECT_EQ(refused.exitCode, 3);
  EXPECT_EQ(refused.output.find("@@@L|"), std::string::npos);
  // A missing drawing and a file without the magic line both give 4.
  EXPECT_EQ(RunStandin({"/i", dir_ / "missing.dwg", "/s", good}).exitCode, 4);
  EXPECT_EQ(RunStandin({"/i", dir_.Write("x.dwg", "not a drawing"), "/s", good}).exitCode, 4);
}

TEST_F(ConsoleRunTest, PlotsOnlyToDevicesThatExist) {
  // The document printer's layout names it in capitals to show that device names match ignoring
  // case. Only that layout yields a document; HavePc3 plots but adds no page.
  Ran ran = Plot(
      "layout NoDevice\ntab 1\ndevice None\n"
      "layout MissingPc3\ntab 2\ndevice Missing.pc3\n"
      "layout HavePc3\ntab 3\ndevice Have.pc3\n"
      "layout NotInstalled\ntab 4\ndevice QM Not Installed Printer\n"
      "layout Docs\ntab 5\ndevice " + text::ToUpperOrdinal(printer_) + "\nwidth 420\nheight 297\n",
      ScriptText(true, "", std::nullopt, 5, std::nullopt, 1));
  EXPECT_EQ(ran.exitCode, 0);
  EXPECT_NE(ran.output.find("; error: cannot plot layout NoDevice: no plotter is selected"), std::string::npos);
  EXPECT_NE(ran.output.find("; error: cannot plot layout MissingPc3: plotter configuration Missing.pc3 not found"),
            std::string::npos);
  EXPECT_NE(ran.output.find("Plotting layout HavePc3 to Have.pc3..."), std::string::npos);
  EXPECT_NE(ran.output.find("; error: cannot plot layout NotInstalled: printer QM Not Installed Printer is not installed"),
            std::string::npos);
  EXPECT_NE(ran.output.find("Plotting layout Docs to " + text::ToUpperOrdinal(printer_) + "..."), std::string::npos);
  EXPECT_EQ(Documents(1), std::vector<std::string>{"Plan.xdw"});
}

// Plot type 4 gets the answers it needs; T5 has no plot type, so 5 is assumed and its answers do
// not match.
TEST_F(ConsoleRunTest, ADeviceLineNeedsTheAnswersOfThePlotType) {
  const char* drawing = "layout T4\ntab 1\nplottype 4\nlayout T5\ntab 2\n";
  Ran ran = Plot(drawing, ScriptText(true, printer_, "A3", 4, std::nullopt, 1));
  EXPECT_NE(ran.output.find("Plotting layout T4 to " + printer_ + "..."), std::string::npos);
  EXPECT_NE(ran.output.find("; error: the plot command got the wrong answers for plot type 5"), std::string::npos);
  std::vector<std::string> docs = Documents(1);
  ASSERT_EQ(docs, std::vector<std::string>{"Plan.xdw"});
  auto doc = xdwformat::ReadFile(platform::CombinePath(out_, "Plan.xdw"));
  ASSERT_TRUE(doc);
  // T4 has no width or height, so both are 0, "landscape" is false and the A3 paper lies upright:
  // 297 mm by 420 mm gives 29700 by 42000.
  EXPECT_EQ(doc->document.pages.at(0).width, 29700);  // the listed paper; no sheet to turn it by
  EXPECT_EQ(doc->document.pages.at(0).height, 42000);
}

// "b" and "a" elsewhere name layouts B and A in other case. A, B and D give Other, Other-2 and
// Other-3. C is plotted but yields no document, and D's document is created empty.
TEST_F(ConsoleRunTest, SwitchesForMarkersAndDocuments) {
  settings_.Set("duplicateMarkers", text::JsonValue::Bool(true));
  text::JsonValue broken = text::JsonValue::Array();
  broken.Push(text::JsonValue::String("b"));
  settings_.Set("brokenMarkers", broken);
  text::JsonValue missing = text::JsonValue::Array();
  missing.Push(text::JsonValue::String("C"));
  settings_.Set("missingLayouts", missing);
  text::JsonValue empty = text::JsonValue::Array();
  empty.Push(text::JsonValue::String("D"));
  settings_.Set("emptyLayouts", empty);
  settings_.Set("documentName", text::JsonValue::String("Other"));
  settings_.Save();
  std::string body;
  for (const char* name : {"A", "B", "C", "D"})
    body += std::string("layout ") + name + "\ntab " + std::to_string(name[0] - 'A' + 1) + "\ndevice " + printer_ + "\n";
  Ran ran = Plot(body, ScriptText(true, "", std::nullopt, 5, std::nullopt, 1));
  // With duplicateMarkers, A's full marker appears twice: once alone and once after "Command: ".
  EXPECT_EQ(Count(ran.output, "@@@L|A|1|" + printer_ + "|||0|0|5|end"), "2");
  EXPECT_EQ(Count(ran.output, "Command: @@@L|A|"), "1");
  // A broken marker stops right after the device, with no further "|" fields and no "|end".
  EXPECT_EQ(Count(ran.output, "@@@L|B|2|" + printer_ + "\n"), "1");
  EXPECT_EQ(Count(ran.output, "@@@L|B|2|" + printer_ + "|"), "0");
  std::vector<std::string> docs = Documents(3);
  EXPECT_EQ(docs, (std::vector<std::string>{"Other-2.xdw", "Other-3.xdw", "Other.xdw"}));
  EXPECT_EQ(platform::FileSize(platform::CombinePath(out_, "Other-3.xdw")), 0);  // D stays empty
  EXPECT_TRUE(xdwformat::ReadFile(platform::CombinePath(out_, "Other-2.xdw")));   // B
}

// Doubling A gives three pages from two layouts, hence Plan, Plan-2 and Plan-3; printing before
// the exit means the list is read at once.
TEST_F(ConsoleRunTest, PrintBeforeExitLeavesEveryDocumentCompleteWhenTheConsoleEnds) {
  settings_.Set("printBeforeExit", text::JsonValue::Bool(true));
  settings_.Set("writeMs", text::JsonValue::Int(400));
  text::JsonValue doubled = text::JsonValue::Array();
  doubled.Push(text::JsonValue::String("a"));
  settings_.Set("doubledLayouts", doubled);
  settings_.Save();
  std::string body;
  for (const char* name : {"A", "B"})
    body += std::string("layout ") + name + "\ntab " + std::to_string(name[0] - 'A' + 1) + "\ndevice " + printer_ + "\n";
  Ran ran = Plot(body, ScriptText(true, "", std::nullopt, 5, std::nullopt, 1));
  EXPECT_EQ(ran.exitCode, 0);
  // No waiting: the console has written them all, and closed them, before its exit.
  std::vector<std::string> names;
  for (const auto& e : platform::ListDirectory(out_)) {
    names.push_back(e.name);
    EXPECT_TRUE(xdwformat::ReadFile(platform::CombinePath(out_, e.name)).has_value()) << e.name;
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Plan-2.xdw", "Plan-3.xdw", "Plan.xdw"}));
}

TEST_F(ConsoleRunTest, DocumentsAreWrittenAfterTheConsoleHasGoneAndHeldWhileWritten) {
  // A slow write of 4000 ms keeps the document held long enough to catch it mid-write.
  settings_.Set("writeMs", text::JsonValue::Int(4000));
  settings_.Save();
  Ran ran = Plot("layout A\ntab 1\ndevice " + printer_ + "\n", ScriptText(true, "", std::nullopt, 5, std::nullopt, 1));
  EXPECT_EQ(ran.exitCode, 0);
  std::string doc = platform::CombinePath(out_, "Plan.xdw");
  for (int i = 0; i < 400 && !platform::FileExists(doc); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(platform::FileExists(doc));
  // Created first, then filled while nobody else may open it.
  EXPECT_LT(platform::FileSize(doc), std::int64_t(xdwformat::Encode(xdwformat::OnePageDocument(21000, 29700)).size()));
  try {
    platform::File::Open(doc, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting);
    ADD_FAILURE() << "opened while the printer writes it";
  } catch (const platform::PlatformError& e) {
    // Only a sharing violation proves the document is held; any other error fails.
    EXPECT_EQ(e.Kind(), platform::ErrorKind::SharingViolation);
  }
  ASSERT_TRUE(AwaitPrinted(doc));
  EXPECT_TRUE(xdwformat::ReadFile(doc).has_value());
}

}  // namespace
}  // namespace accorestandin
