/*
 * Exercises ScopedRemoval on real files in a temporary folder. It covers removal of whole trees
 * and single files at scope end, Keep, early Remove, moving an owner into a container, and the
 * cases that stay in place without an error.
 */
#include "shared/scoped_removal.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "testsupport/temp_folder.h"

namespace {

using shared::ScopedRemoval;

class ScopedRemovalTest : public ::testing::Test {
 protected:
  // A folder with a file inside and a subfolder holding another.
  std::string Tree(const std::string& name) {
    std::string root = temp_ / name;
    std::string inner = platform::CombinePath(root, "図");
    platform::CreateDirectories(inner);
    platform::WriteAllBytes(platform::CombinePath(root, "a.bmp"), "a");
    platform::WriteAllBytes(platform::CombinePath(inner, "b.xdw"), "b");
    return root;
  }

  testsupport::TempFolder temp_;
};

TEST_F(ScopedRemovalTest, AFolderGoesWithAllItHoldsAndAFileGoesAlone) {
  const std::string folder = Tree("work");
  const std::string file = temp_.Write("page.bmp", "x");
  // A sibling file in the same folder shows that only the owned paths go.
  const std::string beside = temp_.Write("beside.bmp", "y");
  {
    ScopedRemoval work = ScopedRemoval::Folder(folder);
    ScopedRemoval page = ScopedRemoval::File(file);
    EXPECT_EQ(work.Path(), folder);
    EXPECT_TRUE(platform::Exists(folder));
    EXPECT_TRUE(platform::Exists(file));
  }
  EXPECT_FALSE(platform::Exists(folder));
  EXPECT_FALSE(platform::Exists(file));
  EXPECT_TRUE(platform::Exists(beside));
}

TEST_F(ScopedRemovalTest, KeptOrMovedAwayItStaysAndIsRemovedOnlyOnce) {
  const std::string kept = temp_.Write("kept.xdw", "k");
  const std::string early = temp_.Write("early.xdw", "e");
  const std::string moved = Tree("moved");
  std::vector<ScopedRemoval> owners;
  {
    ScopedRemoval keep = ScopedRemoval::File(kept);
    // Once kept, the destructor finds an empty path and leaves the file.
    keep.Keep();
    ScopedRemoval now = ScopedRemoval::File(early);
    now.Remove();
    EXPECT_FALSE(platform::Exists(early));
    // The file recreated after Remove outlives the owner, which shows the destructor did not
    // delete a second time.
    platform::WriteAllBytes(early, "made again after the removal");
    ScopedRemoval first = ScopedRemoval::Folder(moved);
    // After the move into the vector, the local owner is empty at scope end, and the folder lives
    // on until the vector is cleared.
    owners.push_back(std::move(first));
  }
  EXPECT_TRUE(platform::Exists(kept));
  EXPECT_TRUE(platform::Exists(early));
  EXPECT_TRUE(platform::Exists(moved)) << "the owner it moved to still holds it";
  owners.clear();
  EXPECT_FALSE(platform::Exists(moved));
}

TEST_F(ScopedRemovalTest, WhatCannotGoStaysWithoutAnError) {
  const std::string readOnly = temp_.Write("plot.ctb", "ctb");
  platform::SetReadOnly(readOnly, /*readOnly=*/true);
  const std::string busy = Tree("busy");
  const std::string held = platform::CombinePath(busy, "a.bmp");
  {
    // Declared first so that it is destroyed last, which keeps the file open while the owners
    // below try their removals.
    platform::File viewer = platform::File::Open(held, platform::Access::Read, platform::Share::Read,
                                                 platform::Disposition::OpenExisting);
    ScopedRemoval file = ScopedRemoval::File(readOnly);
    ScopedRemoval heldFile = ScopedRemoval::File(held);
    ScopedRemoval folder = ScopedRemoval::Folder(busy);
    // A folder that was never made is removed without any error reaching the test.
    ScopedRemoval missing = ScopedRemoval::Folder(temp_ / "never made");
  }
  EXPECT_TRUE(platform::FileExists(readOnly)) << "a plain delete refuses a read-only file";
  EXPECT_TRUE(platform::FileExists(held));
  // The flag is cleared so that the temporary folder's own cleanup can delete the file.
  platform::SetReadOnly(readOnly, /*readOnly=*/false);
}

}  // namespace
