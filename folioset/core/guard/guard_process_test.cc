// The guard across real processes: every DocuWorks call of a guarded edit
// killed or failed in turn, and two guarded commands started together.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "folioset/core/exit_code.h"
#include "folioset/testsupport/fault_sweep.h"
#include "folioset/testsupport/sample_binder.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "testsupport/build_paths.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

std::string GuardedEdit() { return ::testsupport::ExecutablePath(::testsupport::TestsFolder(), "guarded_edit"); }

class GuardProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { binder = platform::FullPath(folder / "book.xbd"); }
  // A fresh binder with no side files, or with an older backup and a marker
  // left by an interrupted run.
  void Fresh(bool interrupted) {
    for (const char* suffix : {"", ".dbuk", ".dbuk-run", ".dbuk-old", ".dbuk-undo", ".dbuk-tmp"})
      platform::DeleteFile(binder + suffix);
    testsupport::MakeSampleBinder(binder);
    if (!interrupted) return;
    platform::CopyFileOverwrite(binder, binder + ".dbuk");
    platform::WriteAllBytes(binder + ".dbuk-run", "");
  }
  testsupport::SweepSpec Spec(std::vector<std::string> extra) {
    testsupport::SweepSpec spec;
    spec.binder = binder;
    spec.command = {GuardedEdit(), {"edit", binder, "改訂版"}};
    for (std::string& a : extra) spec.command.arguments.push_back(std::move(a));
    spec.restore = testsupport::CommandRun{GuardedEdit(), {"restore", binder}};
    spec.scratch = folder.Path();
    return spec;
  }
  ::testsupport::TempFolder folder;
  std::string binder;
};

TEST_F(GuardProcessTest, NoDocuWorksCallCanLoseTheBinder) {
  struct Case {
    const char* what;
    bool interrupted;
    std::vector<std::string> extra;
  } cases[] = {
      {"fresh binder", false, {}},
      {"after an interrupted run", true, {}},
      {"keeping the backup", false, {"--KEEP-backup"}},
  };
  for (const Case& c : cases) {
    testsupport::SweepSpec spec = Spec(c.extra);
    spec.setUp = [&] { Fresh(c.interrupted); };
    std::vector<std::string> problems = testsupport::SweepFaults(spec);
    EXPECT_TRUE(problems.empty()) << c.what << "\n" << testsupport::Joined(problems);
  }
}

TEST_F(GuardProcessTest, SweepCatchesAnUnguardedCommandThatSavesTwice) {
  testsupport::SweepSpec spec = Spec({"--unguarded"});
  spec.setUp = [&] { Fresh(false); };
  std::string found = testsupport::Joined(testsupport::SweepFaults(spec));
  EXPECT_NE(found.find("XDW_SetDocumentNameInBinderW:2:-2147467259: a failed run did not put the binder back"),
            std::string::npos) << found;
  EXPECT_NE(found.find("XDW_SaveDocument:2:die: a death left the binder half-written"), std::string::npos) << found;
}

TEST_F(GuardProcessTest, TwoCommandsAtOnceOneRunsTheOtherIsBusy) {
  Fresh(false);
  std::string ready = folder / "ready", go = folder / "go";
  platform::ProcessOptions first;
  first.program = GuardedEdit();
  first.arguments = {"edit", binder, "先の処理", "--ready", ready, "--go", go};
  first.stdoutFile = folder / "first.txt";
  platform::ProcessOptions second = first;
  second.arguments = {"edit", binder, "後の処理"};
  second.stdoutFile = folder / "second.txt";

  platform::Process one = platform::Process::Start(first);
  for (int i = 0; i < 3000 && !platform::FileExists(ready); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(platform::FileExists(ready));
  platform::Process two = platform::Process::Start(second);
  EXPECT_EQ(two.WaitForExit(), ExitCode::kBusy);
  platform::WriteAllBytes(go, "");
  EXPECT_EQ(one.WaitForExit(), ExitCode::kSuccess);

  std::string busy = platform::ReadAllBytes(folder / "second.txt");
  EXPECT_EQ(busy.rfind("✘ このバインダーは別の処理が更新中です（PC: ", 0), 0u) << busy;
  EXPECT_NE(busy.find(" / 処理: edit / 開始: "), std::string::npos) << busy;
  EXPECT_NE(busy.find("）。"), std::string::npos) << busy;
  EXPECT_NE(busy.find("  終わるまでお待ちください。"), std::string::npos) << busy;

  std::string expected = folder / "expected.xbd";
  testsupport::MakeSampleBinder(expected);
  testsupport::EditSampleBinder(expected, "先の処理");
  EXPECT_EQ(platform::ReadAllBytes(binder), platform::ReadAllBytes(expected));
  EXPECT_FALSE(platform::FileExists(binder + ".dbuk-run"));
}

TEST_F(GuardProcessTest, TwoCommandsStartedTogetherNeverBothWrite) {
  for (int round = 0; round < 3; ++round) {
    Fresh(false);
    std::vector<platform::Process> runs;
    for (const char* name : {"一番目", "二番目"}) {
      platform::ProcessOptions o;
      o.program = GuardedEdit();
      o.arguments = {"edit", binder, name};
      o.stdoutFile = folder / (std::string(name) + ".txt");
      runs.push_back(platform::Process::Start(o));
    }
    int a = runs[0].WaitForExit(), b = runs[1].WaitForExit();
    // Either one ran after the other, or one found the other busy.
    EXPECT_TRUE((a == 0 && b == 0) || (a == 0 && b == ExitCode::kBusy) || (a == ExitCode::kBusy && b == 0))
        << a << " " << b;
    EXPECT_FALSE(platform::FileExists(binder + ".dbuk-run"));
  }
}

}  // namespace
}  // namespace folioset
