/*
 * Pins the script text byte for byte. kScan is the whole scan script, and WithLines and DevicePlot
 * rebuild the expected plot scripts from it, so any change to the constants or the line order in
 * accore_script.cc has to be made here too. Further tests cover LispString's escaping and refusals
 * and the file names WriteScript chooses.
 */
#include "sheetgrab/accore_script.h"

#include <gtest/gtest.h>

#include "platform/filesystem.h"
#include "platform/path.h"
#include "testsupport/temp_folder.h"

namespace sheetgrab {
namespace {

using Program::LispString;
using Program::ScriptText;
using Tabs = std::optional<std::vector<std::int32_t>>;
// Wraps a braced list as a present tab filter.
Tabs Some(std::initializer_list<std::int32_t> tabs) { return std::vector<std::int32_t>(tabs); }

// Equals kLayoutListing followed by "(setq only nil)", an empty plot line and FILEDIA 1.
const std::string kScan =
    "\n"
    "(setq mk (strcat \"@@@\" \"L|\"))\n"
    "(setq dl (dictsearch (namedobjdict) \"ACAD_LAYOUT\"))\n"
    "(setq cur \"\" lst nil)\n"
    "(foreach p dl\n"
    "  (progn\n"
    "    (if (= (car p) 3) (setq cur (cdr p)))\n"
    "    (if (= (car p) 350)\n"
    "      (progn\n"
    "        (setq e (entget (cdr p)))\n"
    "        (if (> (cdr (assoc 71 e)) 0)\n"
    "          (setq lst (cons (list cur (cdr (assoc 71 e)) (cdr (assoc 2 e)) (cdr (assoc 4 e)) (cdr (assoc 7 e))\n"
    "                               (if (assoc 44 e) (rtos (cdr (assoc 44 e)) 2 2) \"0\")\n"
    "                               (if (assoc 45 e) (rtos (cdr (assoc 45 e)) 2 2) \"0\")\n"
    "                               (if (assoc 74 e) (itoa (cdr (assoc 74 e))) \"5\")) lst)))))))\n"
    "(setq lst (vl-sort lst '(lambda (a b) (< (cadr a) (cadr b)))))\n"
    "(foreach x lst\n"
    "  (princ (strcat \"\\n\" mk (car x) \"|\" (itoa (cadr x)) \"|\" (caddr x) \"|\" (cadddr x) \"|\" (nth 4 x)\n"
    "                 \"|\" (nth 5 x) \"|\" (nth 6 x) \"|\" (nth 7 x) \"|end\")))\n"
    "(setq only nil)\n"
    "\n"
    "(setvar \"FILEDIA\" 1)\n"
    "(princ)\n";

// The scan script with the filter, plot and FILEDIA lines of a plot script.
std::string WithLines(const std::string& filter, const std::string& plot, const std::string& fileDia) {
  // Keeps everything before the filter line, which is exactly the layout listing.
  std::string s = kScan.substr(0, kScan.find("(setq only nil)"));
  return s + filter + "\n" + plot + "\n(setvar \"FILEDIA\" " + fileDia + ")\n(princ)\n";
}

// `emptyAnswers` counts every bare "" after the paper, including the tail's two, so it equals
// ExtraAnswers plus 2.
std::string DevicePlot(const std::string& device, const std::string& paper, int emptyAnswers) {
  std::string line = "(foreach x lst (if (or (null only) (member (cadr x) only)) (progn (command \"_.-plot\" \"_Y\" (car x) \"" +
                     device + "\" \"" + paper + "\"";
  for (int i = 0; i < emptyAnswers; ++i) line += " \"\"";
  return line + " \"_N\" \"_N\" \"_Y\") (command \"_.DELAY\" 1000))))";
}

const std::string kOwnSetupPlot =
    "(foreach x lst (if (or (null only) (member (cadr x) only)) (progn (command \"_.-plot\" \"_N\" (car x) \"\" \"\" \"_N\" \"_N\" \"_Y\") (command \"_.DELAY\" 1000))))";

TEST(ScriptText, ScanScriptIsTheFixed933Bytes) {
  // Checking the size first shows an edit to kScan itself as a size failure, separate from a
  // mismatch in ScriptText.
  ASSERT_EQ(kScan.size(), 933u);
  EXPECT_EQ(ScriptText(false, "", std::nullopt, 5, std::nullopt, 1), kScan);
  // A scan has no plot line whatever it is given.
  EXPECT_EQ(ScriptText(false, "X.pc3", "A3", 4, std::nullopt, 1), kScan);
}

TEST(ScriptText, FilterAndFileDiaLines) {
  // Scan scripts carry the filter line too, and FILEDIA is written as given, including 0 and -1.
  EXPECT_EQ(ScriptText(false, "", std::nullopt, 5, Some({2, 5}), 1), WithLines("(setq only '(2 5))", "", "1"));
  EXPECT_EQ(ScriptText(false, "", std::nullopt, 5, Some({7}), 0), WithLines("(setq only '(7))", "", "0"));
  EXPECT_EQ(ScriptText(false, "", std::nullopt, 5, Some({3, 1, 2}), -1), WithLines("(setq only '(3 1 2))", "", "-1"));
}

TEST(ScriptText, PlotWithOwnSetup) {
  // Pins the length of the copy of kPlotOwnSetup.
  ASSERT_EQ(kOwnSetupPlot.size(), 147u);
  EXPECT_EQ(ScriptText(true, std::nullopt, std::nullopt, 5, std::nullopt, 1),
            WithLines("(setq only nil)", kOwnSetupPlot, "1"));
  // An empty device means the same, and the paper and plot type play no part.
  EXPECT_EQ(ScriptText(true, "", "A3", 4, Some({2, 3}), 1), WithLines("(setq only '(2 3))", kOwnSetupPlot, "1"));
}

TEST(ScriptText, PlotWithDeviceHasEmptyAnswersByPlotType) {
  struct Case {
    std::int32_t plotType;
    int emptyAnswers;
  };
  // Every type other than 3 and 4, including 0, 1 and -4, gets 10 extra answers, so 12 in total.
  for (Case c : {Case{5, 12}, Case{0, 12}, Case{1, 12}, Case{3, 13}, Case{4, 14}, Case{-4, 12}}) {
    SCOPED_TRACE(c.plotType);
    EXPECT_EQ(ScriptText(true, "DocuWorks Printer", "A3", c.plotType, std::nullopt, 1),
              WithLines("(setq only nil)", DevicePlot("DocuWorks Printer", "A3", c.emptyAnswers), "1"));
  }
  // Head 99 characters, tail 50: with empty names the line is head + 3 + 1 + 3N + tail.
  EXPECT_EQ(DevicePlot("", "", 12).size(), 99u + 3 + 1 + 3 * 10 + 50);
}

TEST(ScriptText, DeviceAndPaperAreEscapedAndAbsentPaperIsEmpty) {
  // Each backslash in the device is doubled in the script, and the absent paper becomes an empty
  // answer.
  EXPECT_EQ(ScriptText(true, "C:\\Plot\\X.pc3", std::nullopt, 5, Some({2}), 1),
            WithLines("(setq only '(2))", DevicePlot("C:\\\\Plot\\\\X.pc3", "", 12), "1"));
}

TEST(LispString, DoublesBackslashesOnly) {
  EXPECT_EQ(LispString("C:\\Plot\\X.pc3", "x"), "C:\\\\Plot\\\\X.pc3");
  // A leading double backslash becomes four, while spaces, single quotes, parentheses, semicolons
  // and non-ASCII text stay as they are.
  EXPECT_EQ(LispString("\\\\server\\用紙 A3 'x' (y) ;z", "x"), "\\\\\\\\server\\\\用紙 A3 'x' (y) ;z");
  EXPECT_EQ(LispString("", "x"), "");
}

TEST(LispString, RefusesQuotesAndLineBreaksNamingTheLabel) {
  // The refused name is printed: its line breaks are shown, not obeyed.
  const std::pair<std::string, std::string> refused[] = {{"A\"3", "A\"3"}, {"A\n3", "A␊3"}, {"A\r3", "A␍3"}, {"\"", "\""}};
  for (const auto& [bad, shown] : refused) {
    try {
      LispString(bad, "用紙名");
      // Reached only when no exception was thrown.
      ADD_FAILURE() << bad;
    } catch (const ScriptNameError& e) {
      EXPECT_EQ(std::string(e.what()), "用紙名に印刷スクリプトで使えない文字（引用符・改行）が含まれています: " + shown);
    }
  }
  try {
    // The device is checked under its own label when it passes through ScriptText.
    ScriptText(true, "Bad\"Printer", "A3", 5, std::nullopt, 1);
    ADD_FAILURE();
  } catch (const ScriptNameError& e) {
    EXPECT_EQ(std::string(e.what()),
              "出力デバイス名に印刷スクリプトで使えない文字（引用符・改行）が含まれています: Bad\"Printer");
  }
  // A CR LF pair in the paper is refused as well.
  EXPECT_THROW(ScriptText(true, "P", "A\r\n3", 5, std::nullopt, 1), ScriptNameError);
}

TEST(WriteScript, NamesTheFileByRunAndOverwrites) {
  testsupport::TempFolder dir;
  struct Case {
    bool plot;
    Tabs tabs;
    const char* name;
  };
  for (const Case& c : {Case{false, std::nullopt, "scan.scr"}, Case{false, Some({1}), "scan.scr"},
                        Case{true, std::nullopt, "plot.scr"}, Case{true, Some({1, 2}), "plot_retry.scr"}}) {
    SCOPED_TRACE(c.name);
    // Each file is first filled with longer text, so any leftover tail after the write would break
    // the byte comparison.
    dir.Write(c.name, "old text that is longer than nothing at all, and then some more of it");
    std::string path = Program::WriteScript(dir.Path(), c.plot, "", std::nullopt, 5, c.tabs, 1);
    EXPECT_EQ(path, platform::FullPath(dir / c.name));
    EXPECT_EQ(platform::ReadAllBytes(path), ScriptText(c.plot, "", std::nullopt, 5, c.tabs, 1));
  }
}

TEST(WriteScript, RefusedNameWritesNoFile) {
  testsupport::TempFolder dir;
  // The refusal comes before any writing, so no plot.scr appears.
  EXPECT_THROW(Program::WriteScript(dir.Path(), true, "Q\"", std::nullopt, 5, std::nullopt, 1), ScriptNameError);
  EXPECT_FALSE(platform::FileExists(dir / "plot.scr"));
}

}  // namespace
}  // namespace sheetgrab
