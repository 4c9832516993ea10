/*
 * Runs Stage against real folders under a temporary folder. Each test writes printer documents
 * into a watch folder and stages them. It then checks the returned pages, the files left in both
 * folders and the exact console lines.
 */
#include "sheetgrab/staging.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "platform/console.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "sheetgrab/shared_helpers.h"
#include "testsupport/temp_folder.h"

namespace sheetgrab {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class StagingTest : public ::testing::Test {
 protected:
  // Both folders exist before any test writes to them. The staging folder is the one in the
  // config, so Stage moves documents there.
  StagingTest() {
    platform::CreateDirectories(watch_);
    platform::CreateDirectories(staging_);
    config_.StagingFolder = staging_;
  }

  // Writes a document into the watch folder and returns it as collected, with zero in its other
  // two fields.
  CapturedFile Printed(const std::string& name, const std::string& bytes) {
    std::string path = platform::CombinePath(watch_, name);
    platform::WriteAllBytes(path, bytes);
    return CapturedFile{path, 0, 0};
  }

  // Stage reads only the name; the other fields are fixed values.
  static LayoutInfo Layout(const std::string& name) { return LayoutInfo{name, 1, "", "", "", 0, 0, 5}; }

  std::string Staged(const std::string& name) { return platform::CombinePath(staging_, name); }

  testsupport::TempFolder temp_;
  // Members are initialised in declaration order, so temp_ exists before these paths are built
  // from it.
  std::string watch_ = temp_ / "watch";
  std::string staging_ = temp_ / "staging";
  std::string dwg_ = platform::CombinePath(temp_ / "dwg", "A-101.dwg");
  Config config_;
};

TEST_F(StagingTest, MovesEachDocumentUnderItsLayoutsName) {
  std::vector<CapturedFile> printed{Printed("A-101.xdw", "one"), Printed("A-101-2.xdw", "two")};
  platform::ConsoleCapture console;
  // The second layout's "/" and ":" become "_" in the file name, while the returned page keeps the
  // raw layout name.
  auto pages = Program::Stage(config_, dwg_, {Layout("平面図"), Layout("A/B:1")}, printed);
  EXPECT_THAT(pages, ElementsAre(StagedPage{"平面図", Staged("A-101__01_平面図.xdw")},
                                 StagedPage{"A/B:1", Staged("A-101__02_A_B_1.xdw")}));
  EXPECT_EQ(platform::ReadAllBytes(Staged("A-101__02_A_B_1.xdw")), "two");
  // An empty watch folder shows that the documents were moved, not copied.
  EXPECT_TRUE(platform::ListDirectory(watch_).empty());
  EXPECT_EQ(console.Text(),
            "  平面図  ->  A-101__01_平面図.xdw（元: A-101.xdw）\n"
            "  A/B:1  ->  A-101__02_A_B_1.xdw（元: A-101-2.xdw）\n");
}

TEST_F(StagingTest, ReplacesAPageOfAnEarlierRun) {
  // This content is longer than the new one, so a leftover tail would show if the old file were
  // written over in place instead of replaced.
  platform::WriteAllBytes(Staged("A-101__01_L1.xdw"), "earlier run, longer content");
  platform::ConsoleCapture console;
  auto pages = Program::Stage(config_, dwg_, {Layout("L1")}, {Printed("A-101.xdw", "new")});
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(platform::ReadAllBytes(Staged("A-101__01_L1.xdw")), "new");
}

TEST_F(StagingTest, DocumentsBeyondTheLayoutsAreUnknownByPosition) {
  std::vector<CapturedFile> printed;
  for (int i = 1; i <= 4; ++i) printed.push_back(Printed("A-101-" + std::to_string(i) + ".xdw", "p"));
  platform::ConsoleCapture console;
  // Four documents against three layouts: the fourth is named by its position.
  auto pages = Program::Stage(config_, dwg_, {Layout("L1"), Layout("L2"), Layout("L3")}, printed);
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_EQ(pages[3], (StagedPage{"unknown4", Staged("A-101__04_unknown4.xdw")}));
}

// The error that `step` raises, as the platform words it.
platform::PlatformError ErrorOf(const std::function<void()>& step) {
  // Runs the step only to capture the platform's exact error, so the test can expect its wording
  // in Stage's output. The fallback after the reported failure lets the test go on.
  try {
    step();
  } catch (const platform::PlatformError& error) {
    return error;
  }
  ADD_FAILURE() << "no error";
  return platform::PlatformError(platform::ErrorKind::Other, "");
}

TEST_F(StagingTest, AFailedMoveIsReportedAndItsNumberNotReused) {
  const std::string target = Staged("A-101__02_L2.xdw");
  struct Case {
    const char* what;
    std::function<platform::PlatformError(const CapturedFile&)> block;  // L2's move; the error it will meet
    bool refused;                        // an access refused, which gets the hint
    std::optional<std::string> left;     // what stays at L2's target
  } cases[] = {
      {"vanished before it could be moved",
       [&](const CapturedFile& printed) {
         // The expected error is the move's, so this case counts on Stage's delete of the absent
         // target passing.
         platform::DeleteFile(printed.Path);
         return ErrorOf([&] { platform::MoveNoOverwrite(printed.Path, target); });
       },
       false, std::nullopt},
      {"an earlier run's page that may not be replaced",
       [&](const CapturedFile&) {
         // A read-only earlier page makes Stage's delete fail before the move, so the old content
         // stays at the target.
         platform::WriteAllBytes(target, "earlier");
         platform::SetReadOnly(target, /*readOnly=*/true);
         return ErrorOf([&] { platform::DeleteFile(target); });
       },
       true, "earlier"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CapturedFile> printed{Printed("A-101-1.xdw", "1"), Printed("A-101-2.xdw", "2"),
                                      Printed("A-101-3.xdw", "3")};
    const platform::PlatformError error = c.block(printed[1]);
    // Checks the setup: only the read-only case may give an error that draws the hint.
    ASSERT_EQ(AccessHint::For(error).empty(), !c.refused);
    platform::ConsoleCapture console;
    auto pages = Program::Stage(config_, dwg_, {Layout("L1"), Layout("L2"), Layout("L3")}, printed);
    EXPECT_THAT(pages, ElementsAre(StagedPage{"L1", Staged("A-101__01_L1.xdw")},
                                   StagedPage{"L3", Staged("A-101__03_L3.xdw")}));
    // The hint only where the write was refused.
    EXPECT_THAT(console.Text(), HasSubstr("\n  L2  移動失敗: " + std::string(error.what()) + AccessHint::For(error) +
                                          "\n  L3  ->  "));
    // Nothing is at the target when the source vanished; the earlier content stays when the delete
    // was refused.
    EXPECT_EQ(platform::FileExists(target) ? std::optional(platform::ReadAllBytes(target)) : std::nullopt, c.left);
    // Clearing read-only lets the cleanup below delete the page, so no staged file is left behind
    // for the next case.
    if (c.left) platform::SetReadOnly(target, /*readOnly=*/false);
    for (const char* name : {"A-101__01_L1.xdw", "A-101__02_L2.xdw", "A-101__03_L3.xdw"})
      platform::DeleteFile(Staged(name));
  }
}

// A hundred pages show where the padding stops: page 9 gets "09", and page 100 keeps all three
// digits.
TEST_F(StagingTest, NumbersGrowPastTwoDigits) {
  std::vector<CapturedFile> printed;
  std::vector<LayoutInfo> layouts;
  for (int i = 1; i <= 100; ++i) {
    printed.push_back(Printed("A-101-" + std::to_string(i) + ".xdw", "p"));
    layouts.push_back(Layout("L"));
  }
  platform::ConsoleCapture console;
  auto pages = Program::Stage(config_, dwg_, layouts, printed);
  ASSERT_EQ(pages.size(), 100u);
  EXPECT_EQ(platform::FileNameOf(pages[8].Path), "A-101__09_L.xdw");
  EXPECT_EQ(platform::FileNameOf(pages[99].Path), "A-101__100_L.xdw");
}

}  // namespace
}  // namespace sheetgrab
