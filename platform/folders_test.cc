/*
 * Checks that every per-user and per-process folder is an absolute path, that the temporary and
 * current folders exist, and that the program folder is where the test executable is.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>

#include "platform/filesystem.h"
#include "platform/path.h"
#include "testsupport/build_paths.h"

namespace platform {
namespace {

TEST(Folders, AreAbsolute) {
  for (const std::string& folder : {RoamingAppDataFolder(), LocalAppDataFolder(), TempFolder(), ProgramFolder(), CurrentFolder()}) {
    EXPECT_TRUE(IsAbsolutePath(folder)) << folder;
    // No trailing separator is allowed, except on a root of up to three characters such as "/" or
    // "C:\".
    EXPECT_FALSE(IsPathSeparator(folder.back()) && folder.size() > 3) << folder;
  }
  EXPECT_TRUE(DirectoryExists(TempFolder()));
  EXPECT_TRUE(DirectoryExists(CurrentFolder()));
}

TEST(Folders, ProgramFolderHoldsTheRunningTests) {
  // The test executable "platform_tests" must be found in ProgramFolder, with its file name built
  // by ExecutablePath.
  EXPECT_TRUE(FileExists(testsupport::ExecutablePath(ProgramFolder(), "platform_tests"))) << ProgramFolder();
}

}  // namespace
}  // namespace platform
