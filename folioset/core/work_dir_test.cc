/*
 * Checks NewWorkDir and StagingDir against the real temporary folder, registering every folder
 * made with a ScopedRemoval so it is removed when the test ends. The tests cover distinct
 * GUID-named folders, the staging folder being reused with its contents, and the sweep's one-day
 * age limit, set by backdating write times.
 */
#include "folioset/core/work_dir.h"

#include <gtest/gtest.h>

#include "platform/filesystem.h"
#include "platform/folders.h"
#include "platform/path.h"
#include "platform/system.h"
#include "shared/scoped_removal.h"

namespace folioset {
namespace {

// Has to name the same folder as kWorkRoot in work_dir.cc.
std::string WorkRoot() { return platform::CombinePath(platform::TempFolder(), "Folioset"); }

// The folders a test made, removed when it ends.
using Cleanup = std::vector<shared::ScopedRemoval>;

TEST(WorkDir, EachRunGetsAFreshFolderOfItsOwn) {
  Cleanup cleanup;
  std::string first = Program::NewWorkDir();
  cleanup.push_back(shared::ScopedRemoval::Folder(first));
  std::string second = Program::NewWorkDir();
  cleanup.push_back(shared::ScopedRemoval::Folder(second));
  EXPECT_NE(first, second);
  for (const auto& dir : {first, second}) {
    EXPECT_TRUE(platform::DirectoryExists(dir));
    EXPECT_EQ(platform::ParentOf(dir), WorkRoot());
    std::string name = platform::FileNameOf(dir);
    // A GUID as 32 hex digits with no dashes or braces; the next check allows only lowercase
    // digits.
    EXPECT_EQ(name.size(), 32u);
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos) << name;
  }
}

TEST(WorkDir, StagingFolderIsMadeOnceAndFoundAgain) {
  Cleanup cleanup;
  std::string work = Program::NewWorkDir();
  cleanup.push_back(shared::ScopedRemoval::Folder(work));
  std::string staging = Program::StagingDir(work);
  EXPECT_EQ(staging, platform::CombinePath(work, "staging"));
  EXPECT_TRUE(platform::DirectoryExists(staging));
  // A file left in staging shows that the second call neither remakes nor empties the folder.
  platform::WriteAllBytes(platform::CombinePath(staging, "kept"), "x");
  EXPECT_EQ(Program::StagingDir(work), staging);
  EXPECT_TRUE(platform::FileExists(platform::CombinePath(staging, "kept")));
}

TEST(WorkDir, SweepTakesOnlyFoldersADayOld) {
  constexpr text::Ticks kHour = 3600 * text::kTicksPerSecond;
  struct {
    text::Ticks age;
    bool kept;
  } cases[] = {{25 * kHour, false}, {24 * kHour, false}, {23 * kHour, true}, {0, true}};
  Cleanup cleanup;
  text::Ticks now = platform::UtcNow();
  std::vector<std::string> left;
  for (const auto& c : cases) {
    std::string dir = platform::CombinePath(WorkRoot(), platform::NewGuid());
    platform::CreateDirectories(dir);
    // Age 0 skips backdating and keeps the folder's own fresh write time.
    if (c.age) platform::SetLastWriteTimeUtc(dir, now - c.age);
    left.push_back(dir);
    cleanup.push_back(shared::ScopedRemoval::Folder(dir));
  }
  // This call runs the sweep; the folder it makes is registered for removal too.
  cleanup.push_back(shared::ScopedRemoval::Folder(Program::NewWorkDir()));
  for (std::size_t i = 0; i < left.size(); ++i)
    EXPECT_EQ(platform::DirectoryExists(left[i]), cases[i].kept) << cases[i].age;
}

}  // namespace
}  // namespace folioset
