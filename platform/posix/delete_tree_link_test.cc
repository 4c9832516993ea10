/*
 * Checks on POSIX that DeleteTree removes symbolic links to a folder and to a file as links,
 * without following them, so the target folder and its file keep their content.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/filesystem.h"
#include "platform/path.h"
#include "testsupport/temp_folder.h"

namespace platform {
namespace {

TEST(DeleteTree, RemovesALinkToAFolderOutsideWithoutTouchingIt) {
  testsupport::TempFolder temp;
  std::string outside = temp / "outside";
  CreateDirectories(outside);
  WriteAllBytes(CombinePath(outside, "keep.txt"), "keep");
  std::string tree = temp / "tree";
  CreateDirectories(tree);
  ASSERT_EQ(::symlink(outside.c_str(), CombinePath(tree, "link").c_str()), 0);
  ASSERT_EQ(::symlink(CombinePath(outside, "keep.txt").c_str(), CombinePath(tree, "file-link").c_str()), 0);
  // If DeleteTree followed "link", keep.txt would be removed and the later reads of "keep" would
  // fail.
  DeleteTree(tree);
  EXPECT_FALSE(Exists(tree));
  EXPECT_EQ(ReadAllBytes(CombinePath(outside, "keep.txt")), "keep");
  // A link given as the tree itself goes alone too.
  ASSERT_EQ(::symlink(outside.c_str(), (temp / "top-link").c_str()), 0);
  DeleteTree(temp / "top-link");
  EXPECT_EQ(ReadAllBytes(CombinePath(outside, "keep.txt")), "keep");
}

}  // namespace
}  // namespace platform
