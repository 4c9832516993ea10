/*
 * Tests local-time conversion and the choice of temporary and application folders. ScopedEnv
 * changes one environment variable for a test's scope and restores it afterwards, so tests see a
 * controlled TZ, TMPDIR, XDG and HOME.
 */
#include <sys/stat.h>

#include <ctime>

#include <gtest/gtest.h>

#include "platform/filesystem.h"
#include "platform/folders.h"
#include "platform/system.h"

namespace platform {
namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
 public:
  // The old value is read before the change. tzset runs after every change so that localtime_r
  // picks up a new TZ.
  ScopedEnv(const char* name, const char* value) : name_(name), old_(GetEnv(name)) {
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
    ::tzset();
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
    ::tzset();
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SystemPosix, LocalTimeFollowsTheTimeZone) {
  // "JST-9" is nine hours east of UTC, so 02:27:05 UTC reads 11:27:05, with the sub-second ticks
  // kept.
  ScopedEnv tz("TZ", "JST-9");
  text::Ticks utc = text::FromCivil({2026, 12, 14, 2, 27, 5, 1234567});
  EXPECT_EQ(text::ToCivil(ToLocalTime(utc)), (text::CivilTime{2026, 12, 14, 11, 27, 5, 1234567}));
}

TEST(FoldersPosix, TemporaryFolderWithoutTmpdirIsPerUserAndClosed) {
  ScopedEnv tmpdir("TMPDIR", nullptr);
  std::string folder = TempFolder();
  // Without TMPDIR the folder is per user. lstat is used, so a symlink in its place fails the
  // S_ISDIR check.
  EXPECT_EQ(folder, "/tmp/" + UserName() + "-tmp");
  struct stat st;
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(FoldersPosix, TmpdirAndXdgFoldersWin) {
  ScopedEnv tmpdir("TMPDIR", "/var/tmp/qm/");
  ScopedEnv config("XDG_CONFIG_HOME", "/x/config");
  ScopedEnv data("XDG_DATA_HOME", "relative/is/ignored");
  ScopedEnv home("HOME", "/home/someone");
  // The trailing slash of TMPDIR is dropped. A relative XDG_DATA_HOME is ignored, so the data
  // folder falls back to HOME/.local/share.
  EXPECT_EQ(TempFolder(), "/var/tmp/qm");
  EXPECT_EQ(RoamingAppDataFolder(), "/x/config");
  EXPECT_EQ(LocalAppDataFolder(), "/home/someone/.local/share");
}

}  // namespace
}  // namespace platform
