/*
 * Tests the resource checks through whole console reports: ResolveResources over sets of layouts,
 * TryImport with and without a ledger, and InstalledPrinters. Each test gets a temporary tree with
 * a drawing folder, plotters and plot-styles folders, one substitute printer with three papers and
 * one plain installed printer, and a configuration that maps every missing device name the tests
 * use onto one of those. Resolve captures everything printed, so a report can be compared in full
 * as Header plus the expected check lines.
 */
#include "sheetgrab/resources.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/printers.h"
#include "platform/system.h"
#include "testsupport/standin_settings.h"
#include "testsupport/temp_folder.h"

namespace sheetgrab {
namespace {

// Layouts are named "L" plus the tab and all claim paper "A3"; the defaults give a 420 x 297 sheet
// and plot type 5, so layouts differ in size or plot type only where a test passes other values.
LayoutInfo Layout(std::int32_t tab, std::string device, std::string ctb = "", double w = 420, double h = 297,
                  std::int32_t plotType = 5) {
  return LayoutInfo{"L" + std::to_string(tab), tab, std::move(device), "A3", std::move(ctb), w, h, plotType};
}

// A drawing's folder, the CAD program's plotters and plot-styles folders, and
// a substitute printer with three papers. Names are unique per test because
// the Windows registry is shared with tests running beside this one.
class ResourcesTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::AnswerPapersFromStandinList();
    platform::CreateDirectories(dwgDir_);
    platform::CreateDirectories(plotters_);
    platform::CreateDirectories(styles_);
    platform::WriteAllBytes(dwg_, "drawing");
    // With these papers a 420 x 297 sheet matches A3 turned and 594 x 420 matches A2 turned.
    settings_.AddPrinter(sub_, {{"A4", 210, 297}, {"A3", 297, 420}, {"A2", 420, 594}});
    settings_.AddPrinter(installed_);
    cfg_.PlottersFolder = plotters_;
    cfg_.PlotStylesFolder = styles_;
    // Every missing device falls back to the test's own printer, never to
    // whatever the machine calls the DocuWorks Printer.
    cfg_.DeviceSubstitutions["QM Missing"] = sub_;
    cfg_.DeviceSubstitutions["QM Missing 2"] = sub_;
    cfg_.DeviceSubstitutions["QM Missing Other"] = installed_;
    // This target is never added as a printer, so substituting for "QM Lost" or "Lost.pc3" always
    // fails.
    cfg_.DeviceSubstitutions["QM Lost"] = "QM nowhere " + tag_;
    cfg_.DeviceSubstitutions["Lost.pc3"] = "QM nowhere " + tag_;
    // A pc3 substitute, available only in tests that write Have.pc3 into the plotters folder.
    cfg_.DeviceSubstitutions["QM Missing Pc3"] = "Have.pc3";
  }

  struct Outcome {
    bool ok;
    std::string report, device;
    std::optional<std::string> paper;
  };
  // Device and paper start as "stale" so every case also shows that ResolveResources resets them;
  // imported_ is not reset and collects across calls within a test.
  Outcome Resolve(const std::vector<LayoutInfo>& layouts, ImportLedger* ledger = nullptr) {
    platform::ConsoleCapture capture;
    Outcome o;
    o.device = "stale";
    o.paper = "stale";
    o.ok = Program::ResolveResources(cfg_, dwg_, layouts, imported_, ledger, o.device, o.paper);
    o.report = capture.Text();
    return o;
  }
  // Rebuilds the layout listing and section heading that ResolveResources prints before any check,
  // so expected reports only spell out the check lines.
  std::string Header(const std::vector<LayoutInfo>& layouts) {
    std::string s = "\nレイアウト " + std::to_string(layouts.size()) + " 件:\n";
    for (const LayoutInfo& l : layouts)
      s += "  [" + std::to_string(l.Tab) + "] " + l.Name + "  dev=" + l.Device + "  paper=" + l.Paper +
           "  ctb=" + l.Ctb + "\n";
    return s + "\n資材の確認:\n";
  }

  // dir_ must stay declared before settings_ and the path members, because their initializers read
  // it and members initialize in declaration order.
  testsupport::TempFolder dir_;
  testsupport::StandinSettings settings_{dir_.Path()};
  std::string tag_ = platform::NewGuid().substr(0, 8);
  std::string sub_ = "QM Sub " + tag_;
  std::string installed_ = "QM Installed " + tag_;
  std::string dwgDir_ = dir_ / "drawings";
  std::string dwg_ = platform::CombinePath(dwgDir_, "plan.dwg");
  std::string plotters_ = dir_ / "plotters";
  std::string styles_ = dir_ / "styles";
  Config cfg_;
  std::vector<std::string> imported_;
};

TEST_F(ResourcesTest, FullReportWithEveryKindOfLine) {
  platform::WriteAllBytes(platform::CombinePath(plotters_, "Have.pc3"), "pc3");
  platform::WriteAllBytes(platform::CombinePath(dwgDir_, "Borrowed.pc3"), "borrowed pc3");
  platform::WriteAllBytes(platform::CombinePath(styles_, "mono.ctb"), "ctb");
  // One layout per kind of device line: a pc3 present, a pc3 borrowed from the drawing's folder,
  // an installed printer, a substituted printer and an unset device. "MONO.ctb" folds into
  // "mono.ctb", and the blank style "  " is skipped without a line.
  std::vector<LayoutInfo> layouts = {Layout(1, "Have.pc3", "mono.ctb"), Layout(2, "Borrowed.pc3", "MONO.ctb"),
                                     Layout(3, installed_, "gone.ctb"), Layout(4, "QM Missing", ""),
                                     Layout(5, "None", "  ")};
  Outcome o = Resolve(layouts);
  // False only because of the unset device; the substitution and its paper still resolve.
  EXPECT_FALSE(o.ok);
  // Device lines follow layout order, the substitution lines come after all devices, and the plot
  // styles come last.
  EXPECT_EQ(o.report, Header(layouts) +
                          "  [OK] pc3 Have.pc3\n"
                          "  [取込] pc3 Borrowed.pc3  ← DWG と同じフォルダから\n"
                          "  [OK] プリンタ " + installed_ + "\n"
                          "  [代替] QM Missing が無いため " + sub_ + " を使用します（用紙・線幅が本来と異なる可能性あり）\n"
                          "  [NG] 出力デバイス未設定のレイアウトがあります\n"
                          "  → 出力デバイスを " + sub_ + " に差し替えます\n"
                          "  → 用紙を A3 に決定 (DWG の指定 420.0x297.0mm より)\n"
                          "  [OK] 印刷スタイル mono.ctb\n"
                          "  [警告] 印刷スタイル gone.ctb が見つかりません。既定のペン設定で印刷されます。\n");
  EXPECT_EQ(o.device, sub_);
  EXPECT_EQ(o.paper, "A3");
  // The borrowed file is listed by its full path in the plotters folder and holds the source's
  // bytes.
  std::string borrowed = platform::FullPath(platform::CombinePath(plotters_, "Borrowed.pc3"));
  EXPECT_EQ(imported_, std::vector<std::string>{borrowed});
  EXPECT_EQ(platform::ReadAllBytes(borrowed), "borrowed pc3");
}

TEST_F(ResourcesTest, EveryDeviceFoundPlotsWithOwnDevices) {
  platform::WriteAllBytes(platform::CombinePath(plotters_, "X.pc3"), "pc3");
  // Layout 2 has another size and plot type, which would fail CheckSubstitution, but with every
  // device found no substitute is settled.
  std::vector<LayoutInfo> layouts = {Layout(1, "X.pc3"), Layout(2, "x.PC3", "", 297, 420, 3), Layout(3, installed_)};
  Outcome o = Resolve(layouts);
  EXPECT_TRUE(o.ok);
  // One check for both spellings; sizes and plot types matter only for a substitute.
  EXPECT_EQ(o.report, Header(layouts) + "  [OK] pc3 X.pc3\n  [OK] プリンタ " + installed_ + "\n");
  // No substitute: device is empty and paper none, replacing the stale values.
  EXPECT_EQ(o.device, "");
  EXPECT_EQ(o.paper, std::nullopt);
  EXPECT_TRUE(imported_.empty());
}

TEST_F(ResourcesTest, DeviceFailures) {
  struct Case {
    const char* name;
    std::vector<LayoutInfo> layouts;
    std::string lines;  // after the header
  };
  // In the first case "none" and "NONE" fold into one value, so "", "none" and " " give three NG
  // lines. With two substitutes both substitution lines print before the NG line that stops the
  // run. When plot types and sizes both differ both NG lines appear and no paper line follows;
  // 1189 x 841 finds no paper within 4 mm on the substitute.
  const Case cases[] = {
      {"unset devices, one line per distinct value",
       {Layout(1, ""), Layout(2, "none"), Layout(3, "NONE"), Layout(4, " "), Layout(5, installed_)},
       "  [NG] 出力デバイス未設定のレイアウトがあります\n"
       "  [NG] 出力デバイス未設定のレイアウトがあります\n"
       "  [NG] 出力デバイス未設定のレイアウトがあります\n"
       "  [OK] プリンタ " + installed_ + "\n"},
      {"printer without substitute", {Layout(1, "QM Lost")}, "  [NG] プリンタ QM Lost が未インストールです\n"},
      {"pc3 without substitute", {Layout(1, "Lost.pc3")}, "  [NG] pc3 Lost.pc3 が見つかりません\n"},
      {"two substitutes",
       {Layout(1, "QM Missing"), Layout(2, "QM Missing Other")},
       "  [代替] QM Missing が無いため " + sub_ + " を使用します（用紙・線幅が本来と異なる可能性あり）\n"
       "  [代替] QM Missing Other が無いため " + installed_ + " を使用します（用紙・線幅が本来と異なる可能性あり）\n"
       "  [NG] 代替デバイスが複数必要です。1 回の実行では 1 種類しか差し替えられません。\n"},
      {"plot types and sizes differ: both reported",
       {Layout(1, "QM Missing", "", 420, 297, 5), Layout(2, "QM Missing", "", 297, 420, 4)},
       "  [代替] QM Missing が無いため " + sub_ + " を使用します（用紙・線幅が本来と異なる可能性あり）\n"
       "  → 出力デバイスを " + sub_ + " に差し替えます\n"
       "  [NG] レイアウトごとにプロット領域の種別が異なります。代替印刷はできません。\n"
       "  [NG] レイアウトごとに用紙寸法が異なります。1 回の実行では 1 種類しか指定できません。\n"},
      {"no sheet size",
       {Layout(1, "QM Missing", "", 0, 0)},
       "  [代替] QM Missing が無いため " + sub_ + " を使用します（用紙・線幅が本来と異なる可能性あり）\n"
       "  → 出力デバイスを " + sub_ + " に差し替えます\n"
       "  [NG] 0.0x0.0mm に相当する用紙が " + sub_ + " にありません\n"},
      {"no paper of the size",
       {Layout(1, "QM Missing", "", 1189, 841)},
       "  [代替] QM Missing が無いため " + sub_ + " を使用します（用紙・線幅が本来と異なる可能性あり）\n"
       "  → 出力デバイスを " + sub_ + " に差し替えます\n"
       "  [NG] 1189.0x841.0mm に相当する用紙が " + sub_ + " にありません\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome o = Resolve(c.layouts);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.report, Header(c.layouts) + c.lines);
  }
}

TEST_F(ResourcesTest, OneSubstituteServesEveryLayout) {
  platform::WriteAllBytes(platform::CombinePath(plotters_, "Have.pc3"), "pc3");
  // Two missing devices sharing a substitute, beside one that is found.
  std::vector<LayoutInfo> layouts = {Layout(1, "QM Missing", "", 594, 420), Layout(2, "QM Missing 2", "", 594, 420),
                                     Layout(3, installed_, "", 594, 420)};
  // The found printer does not stop the substitute from serving every layout; all three share one
  // sheet size, which is what CheckSubstitution requires.
  Outcome o = Resolve(layouts);
  EXPECT_TRUE(o.ok);
  EXPECT_EQ(o.device, sub_);
  EXPECT_EQ(o.paper, "A2");  // the listed 420 x 594, turned
  EXPECT_NE(o.report.find("  → 用紙を A2 に決定 (DWG の指定 594.0x420.0mm より)\n"), std::string::npos);

  // A substitute plotter configuration must be in the plotters folder already.
  o = Resolve({Layout(1, "QM Missing Pc3")});
  // Resolve reuses the fixture, so imported_ carries over; the substitute line appears and device
  // is set even though the run fails afterwards.
  EXPECT_NE(o.report.find("  [代替] QM Missing Pc3 が無いため Have.pc3 を使用します"), std::string::npos);
  EXPECT_EQ(o.device, "Have.pc3");
  EXPECT_FALSE(o.ok);  // a plotter configuration lists no papers
}

TEST_F(ResourcesTest, PlotStyleWithFolderPartsIsRefusedThenWarned) {
  platform::CreateDirectories(platform::CombinePath(dwgDir_, "sub"));
  platform::WriteAllBytes(platform::CombinePath(platform::CombinePath(dwgDir_, "sub"), "mono.ctb"), "ctb");
  // Both separators are refused on any platform, since BareName checks backslash and slash alike;
  // the run stays true because a missing plot style is only a warning.
  std::vector<LayoutInfo> layouts = {Layout(1, installed_, "sub\\mono.ctb"), Layout(2, installed_, "sub/x.ctb")};
  Outcome o = Resolve(layouts);
  EXPECT_TRUE(o.ok);
  EXPECT_EQ(o.report, Header(layouts) + "  [OK] プリンタ " + installed_ + "\n" +
                          "  [NG] 図面が指す名前にフォルダ区切りが含まれています。取り込みません: sub\\mono.ctb\n"
                          "  [警告] 印刷スタイル sub\\mono.ctb が見つかりません。既定のペン設定で印刷されます。\n"
                          "  [NG] 図面が指す名前にフォルダ区切りが含まれています。取り込みません: sub/x.ctb\n"
                          "  [警告] 印刷スタイル sub/x.ctb が見つかりません。既定のペン設定で印刷されます。\n");
  EXPECT_TRUE(imported_.empty());
}

TEST_F(ResourcesTest, ImportRecordsInTheLedgerBeforeCopying) {
  platform::WriteAllBytes(platform::CombinePath(dwgDir_, "new.ctb"), "ctb bytes");
  std::string newStyles = platform::CombinePath(styles_, "deeper");  // made on demand
  // The ledger file gets one line per recorded target.
  auto ledger = ImportLedger::Begin(dir_ / "ledgers");
  ASSERT_TRUE(ledger);
  platform::ConsoleCapture capture;
  // newStyles does not exist yet; TryImport creates it before copying.
  EXPECT_TRUE(Program::TryImport(dwgDir_, newStyles, "new.ctb", imported_, &*ledger));
  std::string target = platform::FullPath(platform::CombinePath(newStyles, "new.ctb"));
  EXPECT_EQ(imported_, std::vector<std::string>{target});
  EXPECT_EQ(platform::ReadAllBytes(ledger->Path()), target + "\n");
  EXPECT_EQ(platform::ReadAllBytes(target), "ctb bytes");
  // Present already: nothing copied, recorded or listed again.
  EXPECT_TRUE(Program::TryImport(dwgDir_, newStyles, "new.ctb", imported_, &*ledger));
  EXPECT_EQ(imported_.size(), 1u);
  EXPECT_EQ(platform::ReadAllBytes(ledger->Path()), target + "\n");
  // Not in the drawing's folder either: false, silently.
  EXPECT_FALSE(Program::TryImport(dwgDir_, newStyles, "other.ctb", imported_, &*ledger));
  // A drive-relative name is refused with the only line this test expects; the earlier calls,
  // including the false one, print nothing.
  EXPECT_FALSE(Program::TryImport(dwgDir_, newStyles, "C:new.ctb", imported_, nullptr));
  EXPECT_EQ(capture.Text(), "  [NG] 図面が指す名前にフォルダ区切りが含まれています。取り込みません: C:new.ctb\n");
}

TEST_F(ResourcesTest, FailedCopyIsReportedAndStaysRecorded) {
  platform::WriteAllBytes(platform::CombinePath(dwgDir_, "a.pc3"), "pc3");
  std::string blocked = dir_ / "blocked";
  // A file sits where the target folder should be, so the import fails inside TryImport's try
  // block.
  platform::WriteAllBytes(blocked, "a file where the folder should be");
  auto ledger = ImportLedger::Begin(dir_ / "ledgers");
  ASSERT_TRUE(ledger);
  platform::ConsoleCapture capture;
  EXPECT_FALSE(Program::TryImport(dwgDir_, blocked, "a.pc3", imported_, &*ledger));
  // Only the prefix is checked, since the rest is the platform's error text.
  EXPECT_EQ(capture.Text().rfind("  取り込み失敗 a.pc3: ", 0), 0u) << capture.Text();
  EXPECT_TRUE(imported_.empty());
}

TEST_F(ResourcesTest, NoFoldersConfiguredFindsAndBorrowsNothing) {
  platform::WriteAllBytes(platform::CombinePath(dwgDir_, "X.pc3"), "pc3");
  // Without folders nothing counts as present and nothing is borrowed, though X.pc3 sits beside
  // the drawing.
  cfg_.PlottersFolder.reset();
  cfg_.PlotStylesFolder.reset();
  // The substitute is never available either, so the pc3 NG line and the style warning are all
  // that follow the header.
  cfg_.DeviceSubstitutions["X.pc3"] = "QM nowhere " + tag_;
  std::vector<LayoutInfo> layouts = {Layout(1, "X.pc3", "a.ctb")};
  Outcome o = Resolve(layouts);
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.report, Header(layouts) + "  [NG] pc3 X.pc3 が見つかりません\n" +
                          "  [警告] 印刷スタイル a.ctb が見つかりません。既定のペン設定で印刷されます。\n");
}

TEST(InstalledPrinters, ComparesWithoutCase) {
  testsupport::TempFolder dir;
  testsupport::StandinSettings settings(dir.Path());
  std::string name = "QM Case " + platform::NewGuid().substr(0, 8);
  settings.AddPrinter(name);
  NameSet printers = Program::InstalledPrinters();
  // The upper-cased spelling finds the name, because NameSet compares without case.
  EXPECT_EQ(printers.count(text::ToUpperOrdinal(name)), 1u);
}

}  // namespace
}  // namespace sheetgrab
