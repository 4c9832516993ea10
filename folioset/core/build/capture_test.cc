// Finding Sheetgrab and the argument lists a capture is started with, seen
// from the capture stand-in's side of a real child process.
#include "folioset/core/build/capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/filesystem.h"
#include "platform/folders.h"
#include "platform/path.h"
#include "testsupport/capture_script.h"
#include "testsupport/links.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Strings = std::vector<std::string>;

// The value after "--capture" is returned as typed, relative and with its backslashes, even when
// it looks like an option itself: here "--force" is taken as the program.
TEST(ResolveCapture, TheValueAfterCaptureAsTyped) {
  EXPECT_EQ(Program::ResolveCapture({"update", "b.xbd", "--capture", "rel\\sg.exe"}), "rel\\sg.exe");
  EXPECT_EQ(Program::ResolveCapture({"add", "--capture", "--force"}), "--force");
}

// With no Sheetgrab beside the test program, each of these lists falls back to the development
// tree: one without "--capture", one where "--capture" has no value after it, and one with
// "--Capture", which does not match because letter case counts.
TEST(ResolveCapture, WithoutAValueTheDevelopmentTreeBelowTheProgramsOwnFolder) {
  const std::string folder = platform::ProgramFolder();
  std::string expected = folder;
  // Builds "<program folder>/Sheetgrab/bin/Release/<target>/Sheetgrab" plus the platform's
  // executable suffix.
  for (const char* part : {"Sheetgrab", "bin", "Release", QM_TEST_BUILD_TARGET, "Sheetgrab"}) expected = platform::CombinePath(expected, part);
  expected += std::string(platform::kExecutableSuffix);
  for (const Strings& args : {Strings{"update", "b.xbd"}, Strings{"update", "b.xbd", "--capture"},
                              Strings{"update", "b.xbd", "--Capture", "x.exe"}}) {
    EXPECT_EQ(Program::ResolveCapture(args), expected);
  }
}

// An empty file is enough, since only its existence is checked, and it takes precedence over the
// development tree.
TEST(ResolveCapture, SheetgrabBesideTheProgramComesFirst) {
  const std::string beside = platform::CombinePath(platform::ProgramFolder(), "Sheetgrab" + std::string(platform::kExecutableSuffix));
  // Skipped so that the test never writes over, and then deletes, a Sheetgrab that is already
  // there.
  if (platform::Exists(beside)) GTEST_SKIP() << "a Sheetgrab already lies beside the tests";
  platform::WriteAllBytes(beside, "");
  std::string resolved = Program::ResolveCapture({"update", "b.xbd"});
  // Deleted before the check, so that a failing expectation does not leave the file behind to sway
  // later tests.
  platform::DeleteFile(beside);
  EXPECT_EQ(resolved, beside);
}

class RunCaptureTest : public ::testing::Test {
 protected:
  bool Run(const std::string& dwg, const std::optional<Strings>& layouts, const std::optional<std::string>& staging,
           const std::string& program = testsupport::CaptureScript::Program()) {
    platform::ConsoleCapture console;
    bool ok = Program::RunCapture(program, dwg, layouts, staging);
    output_ = console.Text();
    return ok;
  }

  testsupport::TempFolder temp_;
  testsupport::CaptureScript script_{temp_.Path()};
  std::string dwg_ = temp_.Write("A-101 平面図.dwg", "QMDWG 1\n");
  std::string staging_ = temp_ / "staging";
  std::string output_;
};

// Four runs in one test: two names joined by "|", an empty list that leaves out "--layouts"
// altogether, neither option, and a single name without a staging folder.
TEST_F(RunCaptureTest, PassesExactlyTheDrawingTheJoinedLayoutsAndTheStaging) {
  ASSERT_TRUE(Run(dwg_, Strings{"配置1", "Layout2"}, staging_)) << output_;
  ASSERT_TRUE(Run(dwg_, Strings{}, staging_)) << output_;
  ASSERT_TRUE(Run(dwg_, std::nullopt, std::nullopt)) << output_;
  ASSERT_TRUE(Run(dwg_, Strings{"配置1"}, std::nullopt)) << output_;
  EXPECT_THAT(script_.Runs(), ElementsAre(Strings{dwg_, "--layouts", "配置1|Layout2", "--staging", staging_},
                                          Strings{dwg_, "--staging", staging_}, Strings{dwg_},
                                          Strings{dwg_, "--layouts", "配置1"}));
}

// Spaces, quotes, a tab, a backslash before a quote, a trailing backslash, and a staging folder
// that ends in a separator must each reach the child as one argument, unchanged by the
// command-line quoting.
TEST_F(RunCaptureTest, OddNamesArriveAsTheSingleArgumentsMeant) {
  const std::string folder = temp_ / "作業 フォルダ";
  const std::string trailing = folder + platform::kPathSeparator;
  const Strings names{"with space", "say \"hi\"", "配置 図", "tab\there", "\\\"", "trail\\"};
  ASSERT_TRUE(Run(dwg_, names, trailing)) << output_;
  ASSERT_TRUE(Run(dwg_, Strings{"ends with backslash\\"}, std::nullopt)) << output_;
  EXPECT_THAT(script_.Runs(),
              ElementsAre(Strings{dwg_, "--layouts", "with space|say \"hi\"|配置 図|tab\there|\\\"|trail\\", "--staging", trailing},
                          Strings{dwg_, "--layouts", "ends with backslash\\"}));
}

// Exit codes 1, 2 and 3 all give false; only 0 gives true.
TEST_F(RunCaptureTest, OnlyExitCodeZeroCounts) {
  for (int code : {0, 1, 2, 3}) {
    script_.Set("exitCode", text::JsonValue::Int(code));
    EXPECT_EQ(Run(dwg_, std::nullopt, staging_), code == 0) << code;
  }
}

// A missing program prints its path and gives false without throwing.
TEST_F(RunCaptureTest, AMissingProgramIsALineAndFalse) {
  const std::string missing = temp_ / "nowhere.exe";
  EXPECT_FALSE(Run(dwg_, std::nullopt, staging_, missing));
  EXPECT_EQ(output_, "  Sheetgrab が見つかりません: " + missing + "\n");
}

#ifndef _WIN32  // Wine's delete follows a Unix link to what it leads to
// What stood at the listing's name before the scan is taken away, never
// written through: the file a link leads to keeps its bytes, and the listing
// read is the scan's own.
TEST_F(RunCaptureTest, AScanMakesItsListingAnewInPlaceOfALink) {
  // A first scan into a plain file gives the listing that every later scan must match.
  const std::string fresh = temp_ / "fresh.layouts.txt";
  const std::optional<Strings> listed = Program::ScanLayouts(testsupport::CaptureScript::Program(), dwg_, fresh);
  ASSERT_TRUE(listed && !listed->empty());
  const std::string outside = temp_.Write("outside.txt", "keep");
  // One link leads to a regular file and one to /dev/null. In each case the scan puts a new file
  // in place of the link rather than writing through it.
  for (const std::string& target : {outside, std::string("/dev/null")}) {
    const std::string listing = temp_ / "A-101.layouts.txt";
    ASSERT_TRUE(testsupport::MakeSymlink(target, listing));
    EXPECT_EQ(Program::ScanLayouts(testsupport::CaptureScript::Program(), dwg_, listing), listed) << target;
    EXPECT_FALSE(platform::IsLink(listing)) << target;
    platform::DeleteFile(listing);
  }
  // The file the link led to still holds its own bytes.
  EXPECT_EQ(platform::ReadAllBytes(outside), "keep");
}
#endif

TEST_F(RunCaptureTest, NamesThatSheetgrabWouldTakeForOptionsOrSplitAreRefusedUnstarted) {
  for (const std::string name : {"--scan-only", "--staging", "--config", "--layouts", "a|b", "|"}) {
    EXPECT_FALSE(Run(dwg_, Strings{"平面図", name}, staging_)) << name;
    EXPECT_EQ(output_, "  レイアウト名「" + name +
                           "」は Sheetgrab のオプションと同じ綴りか「|」を含むため、印刷を始められません。\n");
  }
  // No command line carries a NUL.
  EXPECT_FALSE(Run(dwg_, Strings{"平面図", std::string("a\0b", 3)}, staging_));
  // In the refusal line the NUL shows as "␀", so the output stays on one line.
  EXPECT_EQ(output_, "  レイアウト名「a␀b」は NUL 文字を含むため、印刷を始められません。\n");
  // A drawing path spelled like an option is refused in the same way, its name quoted in the line.
  EXPECT_FALSE(Run("--scan-only", std::nullopt, staging_));
  EXPECT_THAT(output_, HasSubstr("「--scan-only」"));
  EXPECT_THAT(script_.Runs(), IsEmpty());
  // Names merely like the options are ordinary names.
  EXPECT_TRUE(Run(dwg_, Strings{"--Staging", "-config", "--scan-only "}, staging_)) << output_;
}

}  // namespace
}  // namespace folioset
