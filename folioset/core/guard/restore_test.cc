#include "folioset/core/guard/restore.h"

#include <gtest/gtest.h>

#include "folioset/core/exit_code.h"
#include "folioset/core/guard/binder_guard.h"
#include "folioset/core/json/app_json.h"
#include "folioset/core/operation_error.h"
#include "folioset/testsupport/sample_binder.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

class RestoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    binder = platform::FullPath(folder / "book.xbd");
    testsupport::MakeSampleBinder(binder);
    backup = platform::ReadAllBytes(binder);
    platform::WriteAllBytes(binder + ".dbuk", backup);
    testsupport::EditSampleBinder(binder, "編集後");
    edited = platform::ReadAllBytes(binder);
  }
  int Restore() {
    platform::ConsoleCapture capture;
    int code = Program::Restore({"restore", binder});
    lines = capture.Text();
    return code;
  }
  std::string Bytes(const std::string& suffix) const { return platform::ReadAllBytes(binder + suffix); }
  ::testsupport::TempFolder folder;
  std::string binder, backup, edited, lines;
};

TEST_F(RestoreTest, SetsThePresentAsideOnceAndPutsTheBackupBack) {
  EXPECT_EQ(Restore(), ExitCode::kSuccess);
  EXPECT_EQ(lines, "  いまの状態を退避しました: book.xbd.dbuk-old\n■ 更新前の状態に戻しました: book.xbd\n");
  EXPECT_EQ(Bytes(""), backup);
  EXPECT_EQ(Bytes(".dbuk-old"), edited);
  EXPECT_EQ(Bytes(".dbuk"), backup);
  // Again: the binder already is the backup, so the set-aside work stays.
  EXPECT_EQ(Restore(), ExitCode::kSuccess);
  EXPECT_EQ(lines, "■ 更新前の状態に戻しました: book.xbd\n");
  EXPECT_EQ(Bytes(".dbuk-old"), edited);
  EXPECT_EQ(Bytes(""), backup);
  EXPECT_FALSE(platform::FileExists(binder + ".dbuk-run"));
}

TEST_F(RestoreTest, MissingBinderGetsTheBackupWithoutSettingAside) {
  platform::DeleteFile(binder);
  EXPECT_EQ(Restore(), ExitCode::kSuccess);
  EXPECT_EQ(lines, "■ 更新前の状態に戻しました: book.xbd\n");
  EXPECT_EQ(Bytes(""), backup);
  EXPECT_FALSE(platform::FileExists(binder + ".dbuk-old"));
}

TEST_F(RestoreTest, ClearsAStaleMarker) {
  platform::WriteAllBytes(binder + ".dbuk-run", "{}");
  EXPECT_EQ(BinderGuard::MarkerHeld(binder), MarkerState::Stale);
  EXPECT_EQ(Restore(), ExitCode::kSuccess);
  EXPECT_EQ(BinderGuard::MarkerHeld(binder), MarkerState::Absent);
  EXPECT_EQ(Bytes(""), backup);
}

TEST_F(RestoreTest, RefusesWhileACommandHoldsTheBinder) {
  platform::File held = platform::File::Open(binder + ".dbuk-run", platform::Access::ReadWrite, platform::Share::Read,
                                             platform::Disposition::CreateAlways);
  held.Write(Program::JsonBytes(MarkerJson{"update", "2024-05-06 07:08:09", 42, "WS01", "tanaka"}));
  EXPECT_EQ(Restore(), ExitCode::kBusy);
  EXPECT_EQ(lines,
            "✘ このバインダーは別の処理が更新中です（PC: WS01 / 利用者: tanaka / 処理: update / 開始: 2024-05-06 07:08:09）。\n"
            "  終わってから戻してください。\n");
  EXPECT_EQ(Bytes(""), edited);
  EXPECT_FALSE(platform::FileExists(binder + ".dbuk-old"));
}

TEST_F(RestoreTest, MarksTheBinderBusyWhileItWorks) {
  std::unique_ptr<BinderGuard> hold = BinderGuard::Hold(binder, "restore");
  ASSERT_TRUE(hold);
  EXPECT_EQ(BinderGuard::MarkerHeld(binder), MarkerState::Held);
  EXPECT_NE(BinderGuard::DescribeOwner(binder).find(" / 処理: restore / "), std::string::npos);
  EXPECT_FALSE(BinderGuard::Begin(binder, "update", false));
  EXPECT_EQ(Restore(), ExitCode::kBusy);
}

TEST_F(RestoreTest, RefusalsLeaveTheBinderAndAStaleMarkerAlone) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string message;
  } cases[] = {
      {"no backup", [&] { platform::DeleteFile(binder + ".dbuk"); },
       "控えがありません（book.xbd.dbuk）。戻せる状態ではありません。"},
      {"open in a viewer", [] {}, "「book.xbd」を閉じてください（DocuWorks などで開かれています）。"},
  };
  for (const Case& c : cases) {
    SetUp();
    platform::WriteAllBytes(binder + ".dbuk-run", "");
    c.arrange();
    platform::File viewer = platform::File::Open(binder, platform::Access::Read, platform::Share::Read,
                                                 platform::Disposition::OpenExisting);
    if (c.message.rfind("控え", 0) == 0) viewer.Close();
    try {
      Restore();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const OperationError& e) {
      EXPECT_EQ(e.what(), c.message) << c.what;
    }
    viewer.Close();
    EXPECT_EQ(Bytes(""), edited) << c.what;
    EXPECT_EQ(BinderGuard::MarkerHeld(binder), MarkerState::Stale) << c.what;
  }
}

}  // namespace
}  // namespace folioset
