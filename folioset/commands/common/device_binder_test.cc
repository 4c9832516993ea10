// A binder path typed (or put in a script) that leads to a pipe or a device:
// the library would wait for the pipe's writer or read the device without
// end, so every command refuses it at once, in the platform's words, and
// leaves nothing beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "folioset/core/exit_code.h"
#include "folioset/testsupport/binder_fixture.h"
#include "folioset/testsupport/command_run.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "testsupport/capture_script.h"
#include "testsupport/links.h"
#include "testsupport/temp_folder.h"
#include "testsupport/unread_fifo.h"
#include "testsupport/user_folders.h"

#ifndef _WIN32  // Wine shows the host's pipes and devices as no file at all: the fronts take them for missing.
namespace folioset {
namespace {

using namespace fixture;

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const platform::DirEntry& entry : platform::ListDirectory(folder)) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DeviceBinder, IsRefusedAtOnceByEveryCommand) {
  ::testsupport::TempFolder temp;
  ::testsupport::UserFolders users{temp.Path()};
  ::testsupport::CaptureScript script{temp.Path()};
  const std::string real = temp / "real.xbd";
  WriteBinder(real, Docs({{"平面図", {FixturePage{.tag = TagBytes({temp / "a.dwg", "L1", kAnyDigest})}}}}));
  const std::string places = temp / "places";
  platform::CreateDirectories(places);
  // The pipe feeds a real binder, which a regression would take for one.
  ::testsupport::UnreadFifo pipe{platform::CombinePath(places, "pipe.xbd"), platform::ReadAllBytes(real)};
  const std::string toDevice = platform::CombinePath(places, "null.xbd");
  ASSERT_TRUE(::testsupport::MakeSymlink("/dev/null", toDevice));
  const std::vector<std::string> paths = {pipe.Path(), toDevice};
  const std::vector<std::string> before = Entries(places);
  for (const std::string& path : paths) {
    const std::string refusal =
        "エラー: " + std::string(platform::NotRegularFileError(platform::FullPath(path)).what()) + "\n";
    const std::vector<std::vector<std::string>> runs = {
        {"status", path},
        {"rotate", path, "1", "90"},
        {"update", path, "--capture", ::testsupport::CaptureScript::Program()},
        {"view", path, "1", "--out", temp / "out"},
        {"diff", path, "1", "--out", temp / "out", "--capture", ::testsupport::CaptureScript::Program()},
    };
    for (const std::vector<std::string>& args : runs) {
      Outcome run = RunMain(args);
      EXPECT_EQ(run.code, ExitCode::kFailed) << args[0] << " " << path;
      EXPECT_EQ(run.out, refusal) << args[0] << " " << path;
      EXPECT_EQ(Entries(places), before) << args[0] << " " << path;
    }
  }
  EXPECT_TRUE(script.Runs().empty());
}

}  // namespace
}  // namespace folioset
#endif
