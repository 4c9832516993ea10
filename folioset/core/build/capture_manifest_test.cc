// The staging folder's manifest: cleared before a capture, taken only when it
// names the drawing printed.
#include "folioset/core/build/capture_manifest.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "testsupport/temp_folder.h"
#include "text/json_writer.h"

namespace folioset {
namespace {

// This fixture works with one drawing whose name holds two dots, "A-101.v2.dwg". Only the last
// extension is dropped, so its manifest is "A-101.v2.manifest.json" in the staging folder.
class CaptureManifestTest : public ::testing::Test {
 protected:
  // Writes a minimal manifest whose "dwg" is the given path and whose page list is empty.
  std::string ManifestNaming(const std::string& dwg) {
    text::JsonWriter out;
    out.BeginObject().Key("dwg").String(dwg).Key("pages").BeginArray().EndArray().EndObject();
    return out.Text();
  }

  // Calls CaptureManifest with the console captured, and keeps what it printed in output_ for the
  // checks that follow.
  std::optional<std::string> Take(const std::string& dwg) {
    platform::ConsoleCapture console;
    std::optional<std::string> found = Program::CaptureManifest(staging_, dwg);
    output_ = console.Text();
    return found;
  }

  testsupport::TempFolder temp_;
  std::string staging_ = temp_ / "staging";
  std::string dwg_ = platform::CombinePath(temp_ / "図面", "A-101.v2.dwg");
  std::string manifest_ = platform::CombinePath(staging_, "A-101.v2.manifest.json");
  std::string output_;
};

TEST_F(CaptureManifestTest, ClearingDeletesWhatAnEarlierCaptureLeft) {
  platform::CreateDirectories(staging_);
  platform::WriteAllBytes(manifest_, ManifestNaming(dwg_));
  EXPECT_EQ(Program::ClearCaptureManifest(staging_, dwg_), manifest_);
  EXPECT_FALSE(platform::Exists(manifest_));
  // A second clear with nothing there still returns the same path and does not throw.
  EXPECT_EQ(Program::ClearCaptureManifest(staging_, dwg_), manifest_);  // nothing there is fine
}

TEST_F(CaptureManifestTest, TakenWhenItNamesTheDrawingInAnyLetterCase) {
  platform::CreateDirectories(staging_);
  // The exact path, and the same path with its file name in other letter case. Each is written
  // after a byte-order mark, which the reader skips.
  for (const std::string& recorded : {dwg_, platform::CombinePath(temp_ / "図面", "a-101.V2.DWG")}) {
    platform::WriteAllBytes(manifest_, "\xEF\xBB\xBF" + ManifestNaming(recorded));
    EXPECT_EQ(Take(dwg_), manifest_) << recorded;
    EXPECT_EQ(output_, "");
  }
}

TEST_F(CaptureManifestTest, ADamagedManifestIsTakenForTheBuildToReport) {
  platform::CreateDirectories(staging_);
  // The cases are truncated JSON, a numeric "dwg", an array root, an empty file and an object
  // without "dwg". None of them records another drawing, so each is taken without a line and left
  // for the build's reader to report.
  for (const std::string& bytes : {std::string("{\"dwg\":"), std::string("{\"dwg\":1}"), "[\"" + dwg_ + "\"]",
                                   std::string(""), std::string("{\"pages\":[]}")}) {
    platform::WriteAllBytes(manifest_, bytes);
    EXPECT_EQ(Take(dwg_), manifest_) << bytes;
    EXPECT_EQ(output_, "") << bytes;
  }
}

TEST_F(CaptureManifestTest, MissingOrAnotherDrawingsIsNotFound) {
  platform::CreateDirectories(staging_);
  // The file name is the same but the folder differs, so only the full path tells it apart from
  // the drawing.
  const std::string other = platform::CombinePath(temp_ / "別", "A-101.v2.dwg");
  // The three cases are no file at all, another drawing's manifest, and a null "dwg". Each gives
  // none and prints the same not-found line.
  for (const std::optional<std::string>& bytes :
       {std::optional<std::string>(), std::optional<std::string>(ManifestNaming(other)),
        std::optional<std::string>("{\"dwg\":null}")}) {
    platform::DeleteFile(manifest_);
    if (bytes) platform::WriteAllBytes(manifest_, *bytes);
    EXPECT_EQ(Take(dwg_), std::nullopt) << bytes.value_or("(none)");
    EXPECT_EQ(output_, "  マニフェストが見つかりません: " + manifest_ + "\n");
  }
}

}  // namespace
}  // namespace folioset
