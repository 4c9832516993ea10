/*
 * Tests the age rule, the count line and the skipping of folders in use. Each test builds
 * subfolders with set last-write times inside a temporary root and captures what the sweep prints.
 */
#include "shared/work_dir_sweep.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"
#include "testsupport/temp_folder.h"

namespace {

// Keeps the younger case one minute inside the one-day limit.
constexpr text::Ticks kMinute = 60 * text::kTicksPerSecond;

class SweepOldSubfolders : public ::testing::Test {
 protected:
  // A subfolder with a file inside, last written `age` ago (set after its
  // content, since adding entries moves a folder's time).
  std::string Folder(const std::string& name, text::Ticks age) {
    std::string path = root_ / name;
    platform::CreateDirectories(platform::CombinePath(path, "inner"));
    platform::WriteAllBytes(platform::CombinePath(platform::CombinePath(path, "inner"), "scan.scr"), "x");
    platform::SetLastWriteTimeUtc(path, platform::UtcNow() - age);
    return path;
  }
  std::string Sweep() {
    platform::ConsoleCapture capture;
    shared::SweepOldSubfolders(root_.Path());
    return capture.Text();
  }
  // The expected line mirrors the sweep's own, with the full root path and the line feed that
  // WriteLine adds.
  std::string Summary(int count) {
    return "  古い作業フォルダ " + std::to_string(count) + " 件を片付けました（" + platform::FullPath(root_.Path()) +
           "）\n";
  }

  testsupport::TempFolder root_;
};

TEST_F(SweepOldSubfolders, DeletesFoldersADayOldOrOlderAndKeepsYoungerOnes) {
  // Aged from an earlier now, this folder is slightly more than a day old by the time of the
  // sweep, so it is past the threshold.
  std::string exactlyOneDay = Folder("a", text::kTicksPerDay);
  std::string aWeek = Folder("b", 7 * text::kTicksPerDay);
  std::string almostADay = Folder("c", text::kTicksPerDay - kMinute);
  std::string fresh = Folder("d", 0);
  // A file thirty days old in the root stays, since only subfolders are swept.
  std::string oldFile = root_.Write("old.txt", "not a work folder");
  platform::SetLastWriteTimeUtc(oldFile, platform::UtcNow() - 30 * text::kTicksPerDay);

  EXPECT_EQ(Sweep(), Summary(2));
  EXPECT_FALSE(platform::Exists(exactlyOneDay));
  EXPECT_FALSE(platform::Exists(aWeek));
  EXPECT_TRUE(platform::DirectoryExists(almostADay));
  EXPECT_TRUE(platform::DirectoryExists(fresh));
  EXPECT_TRUE(platform::FileExists(oldFile));
}

TEST_F(SweepOldSubfolders, PrintsNothingWhenNothingWentOrThereIsNoRoot) {
  Folder("young", text::kTicksPerDay - kMinute);
  EXPECT_EQ(Sweep(), "");
  platform::ConsoleCapture capture;
  // A root that does not exist returns before listing and prints nothing.
  shared::SweepOldSubfolders(root_ / "missing");
  EXPECT_EQ(capture.Text(), "");
}

#ifdef _WIN32
// Only Windows refuses to delete a file that is held open.
TEST_F(SweepOldSubfolders, AFolderInUseIsSkippedAndNotCounted) {
  Folder("a", 2 * text::kTicksPerDay);
  std::string busy = Folder("b", 2 * text::kTicksPerDay);
  Folder("c", 2 * text::kTicksPerDay);
  std::string held = platform::CombinePath(platform::CombinePath(busy, "inner"), "scan.scr");
  // Holding the inner file open makes the deletion of b's tree fail, so only a and c are counted.
  platform::File file =
      platform::File::Open(held, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting);
  EXPECT_EQ(Sweep(), Summary(2));
  EXPECT_TRUE(platform::FileExists(held));
}
#endif

}  // namespace
