/*
 * Tests the manifest writer against a fixture with a staging folder and a drawing. The drawing has
 * a non-ASCII name, the bytes "abc" and a set write time. The layouts include both "L1" and "l1"
 * so that the setup lookup must respect case. The tests cover reading the drawing's digest and
 * time, replacing an earlier manifest, numbering and setup of pages, an empty page list, and a
 * staging folder that does not exist.
 */
#include "sheetgrab/manifest.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"
#include "testsupport/temp_folder.h"
#include "text/json.h"

namespace sheetgrab {
namespace {

class ManifestTest : public ::testing::Test {
 protected:
  ManifestTest() {
    platform::CreateDirectories(staging_);
    config_.StagingFolder = staging_;
    dwg_ = temp_.Write("A-101 平面図.dwg", "abc");
    platform::SetLastWriteTimeUtc(dwg_, text::FromCivil({2024, 5, 1, 3, 4, 5}));
  }

  testsupport::TempFolder temp_;
  std::string staging_ = temp_ / "staging";
  std::string dwg_;
  Config config_;
  std::vector<LayoutInfo> layouts_{{"L1", 1, "X.pc3", "ISO A1", "mono.ctb", 841, 594, 5},
                                   {"L2", 2, "None", "A3", "", 420, 297, 5},
                                   {"l1", 3, "lower.pc3", "", "", 0, 0, 5}};
};

TEST_F(ManifestTest, ReadsTheDrawingsDigestAndTime) {
  PrintedDrawing drawing = Program::ReadPrintedDrawing(dwg_);
  // The SHA-256 of the three bytes written, in upper-case hex.
  EXPECT_EQ(drawing.Sha256, "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
  EXPECT_EQ(drawing.LastWriteUtc, text::FromCivil({2024, 5, 1, 3, 4, 5}));
  // A missing drawing must throw PlatformError rather than give an empty digest.
  EXPECT_THROW(Program::ReadPrintedDrawing(temp_ / "missing.dwg"), platform::PlatformError);
}

TEST_F(ManifestTest, ListsTheStagedPagesWithTheirLayoutsOwnSetup) {
  // A longer earlier manifest must be replaced entirely, which parsing the new bytes checks.
  platform::WriteAllBytes(Program::ManifestPath(staging_, dwg_), std::string(5000, 'x'));  // an earlier run's
  PrintedDrawing drawing{std::string(64, 'F'), text::FromCivil({2024, 5, 1, 3, 4, 5})};
  text::Ticks before = platform::UtcNow();
  std::vector<StagedPage> staged{{"L1", platform::CombinePath(staging_, "A-101 平面図__01_L1.xdw")},
                                 {"l1", platform::CombinePath(staging_, "A-101 平面図__03_l1.xdw")},
                                 {"unknown4", platform::CombinePath(staging_, "A-101 平面図__04_unknown4.xdw")}};
  std::string path = Program::WriteManifest(config_, dwg_, drawing, layouts_, staged);
  EXPECT_EQ(path, platform::CombinePath(staging_, "A-101 平面図.manifest.json"));

  std::string bytes = platform::ReadAllBytes(path);
  // The JSON is indented with CRLF line ends and ends at the closing brace with no line end.
  EXPECT_EQ(bytes.substr(0, 3), "{\r\n");
  EXPECT_EQ(bytes.back(), '}');
  text::JsonValue root = text::ParseJson(bytes);
  EXPECT_EQ(root.Find("dwg")->AsString(), dwg_);
  EXPECT_EQ(root.Find("dwgSha256")->AsString(), drawing.Sha256);
  EXPECT_EQ(root.Find("dwgLastWriteUtc")->AsString(), "2024-05-01T03:04:05Z");
  auto generated = text::ParseIso(root.Find("generatedUtc")->AsString());
  ASSERT_TRUE(generated.has_value());
  // One second of slack allows for ISO text that drops fractions of a second.
  EXPECT_GE(*generated, before - text::kTicksPerSecond);

  const auto& pages = root.Find("pages")->Items();
  ASSERT_EQ(pages.size(), 3u);
  struct Expected {
    int index;
    const char *layout, *file, *device, *paper, *ctb;
  } expected[] = {
      {1, "L1", "A-101 平面図__01_L1.xdw", "X.pc3", "ISO A1", "mono.ctb"},
      {2, "l1", "A-101 平面図__03_l1.xdw", "lower.pc3", "", ""},  // names compared with case
      {3, "unknown4", "A-101 平面図__04_unknown4.xdw", "", "", ""},
  };
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i].Find("index")->AsInt32(), expected[i].index);
    EXPECT_EQ(pages[i].Find("layout")->AsString(), expected[i].layout);
    EXPECT_EQ(pages[i].Find("file")->AsString(), expected[i].file);
    EXPECT_EQ(pages[i].Find("device")->AsString(), expected[i].device);
    EXPECT_EQ(pages[i].Find("paper")->AsString(), expected[i].paper);
    EXPECT_EQ(pages[i].Find("ctb")->AsString(), expected[i].ctb);
  }
}

TEST_F(ManifestTest, NothingStagedStillGivesAManifest) {
  std::string path = Program::WriteManifest(config_, dwg_, Program::ReadPrintedDrawing(dwg_), layouts_, {});
  EXPECT_TRUE(text::ParseJson(platform::ReadAllBytes(path)).Find("pages")->Items().empty());
}

TEST_F(ManifestTest, AManifestThatCannotBeWrittenLeavesNothing) {
  // The staging folder does not exist, so writing throws, and the folder must not be created along
  // the way.
  config_.StagingFolder = temp_ / "gone";
  EXPECT_THROW(Program::WriteManifest(config_, dwg_, Program::ReadPrintedDrawing(dwg_), layouts_, {}),
               platform::PlatformError);
  EXPECT_FALSE(platform::Exists(temp_ / "gone"));
}

}  // namespace
}  // namespace sheetgrab
