// A binder received from someone else may tag its pages with a device or a
// pipe for a drawing. Reading one waits for ever (or never ends), so the
// commands that look at drawings take it for missing and never read it.
#include <gtest/gtest.h>

#include <string>

#include "folioset/core/exit_code.h"
#include "folioset/testsupport/binder_fixture.h"
#include "folioset/testsupport/command_run.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "testsupport/capture_script.h"
#include "testsupport/temp_folder.h"
#include "testsupport/user_folders.h"

namespace folioset {
namespace {

using namespace fixture;

#ifdef _WIN32
const char* const kDevices[] = {"COM1", "NUL"};
#else
const char* const kDevices[] = {"/dev/zero", "/dev/null"};
#endif

class DeviceDrawing : public ::testing::TestWithParam<const char*> {
 protected:
  DeviceDrawing() {
    WriteBinder(binder, Docs({{"平面図", {FixturePage{.tag = TagBytes({GetParam(), "L1", kAnyDigest})}}}}));
  }
  ::testsupport::TempFolder temp;
  ::testsupport::UserFolders users{temp.Path()};
  ::testsupport::CaptureScript script{temp.Path()};
  std::string binder = platform::FullPath(temp / "book.xbd");
  std::string name = platform::FileNameOf(GetParam());
};

TEST_P(DeviceDrawing, IsMissingAndNeverRead) {
  const std::string before = platform::ReadAllBytes(binder);
  Outcome status = RunMain({"status", binder});
  EXPECT_EQ(status.code, ExitCode::kSuccess);
  EXPECT_EQ(status.out, "■ book.xbd  内部文書 1 件\n  [欠落] " + name + "  文書1 / 1ページ\n");

  Outcome update = RunMain({"update", binder, "--capture", ::testsupport::CaptureScript::Program()});
  EXPECT_EQ(update.code, ExitCode::kSuccess) << update.out;
  EXPECT_TRUE(update.Printed("  [欠落] " + name + "  DWG が見つかりません。触りません。")) << update.out;
  EXPECT_TRUE(update.Printed("更新の必要はありません。")) << update.out;

  Outcome diff = RunMain({"diff", binder, "1", "--out", temp / "out", "--capture",
                          ::testsupport::CaptureScript::Program()});
  EXPECT_EQ(diff.code, ExitCode::kFailed);
  EXPECT_EQ(diff.out, std::string("DWG が見つかりません: ") + GetParam() + "\n");

  EXPECT_TRUE(script.Runs().empty());  // nothing was printed
  EXPECT_TRUE(platform::ReadAllBytes(binder) == before);
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceDrawing, ::testing::ValuesIn(kDevices));

}  // namespace
}  // namespace folioset
