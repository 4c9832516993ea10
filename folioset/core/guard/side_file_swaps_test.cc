// Side files swapped by another user of the folder between two steps of a
// command, planted at the moment of a step through the file-step seam: each
// is judged on the open it is read or written through, so what was planted
// is refused, never taken for the file that was there.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "folioset/core/exit_code.h"
#include "folioset/core/guard/guard_view.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/guard/restore.h"
#include "folioset/core/guard/side_files.h"
#include "folioset/core/json/app_json.h"
#include "folioset/core/operation_error.h"
#include "folioset/testsupport/planted_file_step.h"
#include "folioset/testsupport/sample_binder.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "shared/file_sha256.h"
#include "testsupport/links.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

class SideFileSwapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    binder = platform::FullPath(folder / "book.xbd");
    for (const std::string& side : SideFiles(binder).All()) {
      Unplant(side);
      platform::DeleteFile(side);
    }
    fixture::MakeSampleBinder(binder);
    platform::WriteAllBytes(binder + ".dbuk", platform::ReadAllBytes(binder));
    older = platform::ReadAllBytes(binder);
    fixture::EditSampleBinder(binder, "いまの名前");
    start = platform::ReadAllBytes(binder);
    outside = folder / "outside.xbd";
    fixture::MakeSampleBinder(outside);
    fixture::EditSampleBinder(outside, "よその binder");
    outsideBytes = platform::ReadAllBytes(outside);
  }
  int Edit() {
    platform::ConsoleCapture capture;
    int code = ExitCode::kFailed;
    try {
      code = Program::Guarded(binder, "edit", {"edit"}, [&] {
        fixture::EditSampleBinder(binder, "新しい名前");
        return ExitCode::kSuccess;
      });
    } catch (const OperationError& e) {
      platform::WriteLine(std::string("エラー: ") + e.what());
    }
    lines = capture.Text();
    return code;
  }
  int Restore() {
    platform::ConsoleCapture capture;
    int code = ExitCode::kFailed;
    try {
      code = Program::Restore({"restore", binder});
    } catch (const std::exception& e) {
      platform::WriteLine(std::string("エラー: ") + e.what());
    }
    lines = capture.Text();
    return code;
  }
  // Something other than a plain file of one name put at `path`; what was
  // there is renamed away, as an open that lets others delete it allows.
  bool Plant(const std::string& what, const std::string& path) {
    if (platform::FileExists(path)) platform::MoveReplace(path, folder / "away");
    if (what == "link") return testsupport::MakeSymlink(outside, path);
#ifndef _WIN32
    if (what == "pipe") return ::mkfifo(path.c_str(), 0600) == 0;
#endif
    return false;
  }
  void Unplant(const std::string& path) {
    if (platform::IsLink(path)) testsupport::RemoveSymlink(path);
  }
  std::vector<std::string> Kinds() const {
#ifdef _WIN32
    return {"link"};
#else
    return {"link", "pipe"};
#endif
  }

  ::testsupport::TempFolder folder;
  std::string binder, older, start, outside, outsideBytes, lines;
};

// The backup step's copy swapped for a link or a pipe just before it moves
// into the backup's place: the move is refused as not the copy that was
// made, the backup it replaced is the backup again, nothing waits on a pipe.
TEST_F(SideFileSwapTest, ACopySwappedBeforeItsMoveNeverBecomesTheBackup) {
  for (const std::string& kind : Kinds()) {
    SCOPED_TRACE(kind);
    SetUp();
    bool planted = false;
    {
      fixture::PlantedFileStep plant("move " + binder + ".dbuk", [&] { planted = Plant(kind, binder + ".dbuk-new"); });
      EXPECT_EQ(Edit(), ExitCode::kFailed) << lines;
    }
    ASSERT_TRUE(planted);
    EXPECT_NE(lines.find("エラー: "), std::string::npos) << lines;
    EXPECT_EQ(lines.find("更新前の控えを作りました"), std::string::npos) << lines;
    EXPECT_FALSE(platform::IsLink(binder + ".dbuk"));
    EXPECT_EQ(platform::ReadAllBytes(binder + ".dbuk"), older);
    EXPECT_EQ(platform::ReadAllBytes(binder), start);
#ifndef _WIN32
    // Wine moves what a link leads to, not the link, so there the planted
    // link's target ends up beside the binder; Windows moves the link.
    EXPECT_EQ(platform::ReadAllBytes(outside), outsideBytes);
#endif
    EXPECT_FALSE(platform::FileExists(binder + ".dbuk-run"));
    Unplant(binder + ".dbuk");
    Unplant(binder + ".dbuk-new");
  }
}

// "restore" reads the backup through the one open it judged: a link put at
// the backup's name after that open brings nothing from outside.
TEST_F(SideFileSwapTest, RestorePutsBackTheBackupItOpenedNotWhatWasPutInItsPlace) {
  bool planted = false;
  {
    fixture::PlantedFileStep plant("copy " + binder + ".dbuk-tmp", [&] { planted = Plant("link", binder + ".dbuk"); });
    EXPECT_EQ(Restore(), ExitCode::kSuccess) << lines;
  }
  ASSERT_TRUE(planted);
  EXPECT_EQ(platform::ReadAllBytes(binder), older);
  EXPECT_EQ(platform::ReadAllBytes(outside), outsideBytes);
  Unplant(binder + ".dbuk");
}

// A record that names a side file where a pipe or a link now stands: it is
// never read as the copy, so nothing waits on it; a command refuses it by
// name, as it does a pipe at the backup.
TEST_F(SideFileSwapTest, APipeOrLinkWhereARecordNamesACopyIsNoCopy) {
  for (const std::string& kind : Kinds()) {
    SCOPED_TRACE(kind);
    SetUp();
    MarkerJson record{"update", "2024-05-06 07:08:09", 42, "WS01", "tanaka", /*Wrote=*/true, /*WritesDone=*/false,
                      ".dbuk-undo", shared::Sha256(binder), /*Keep=*/true};
    fixture::EditSampleBinder(binder, "書きかけ");
    platform::WriteAllBytes(binder + ".dbuk-run", Program::JsonBytes(record));
    ASSERT_TRUE(Plant(kind, binder + ".dbuk-undo"));
    const std::string half = platform::ReadAllBytes(binder);
    EXPECT_EQ(GuardView(binder).RestorePoint(), binder + ".dbuk") << "the undo copy is not vouched for";
    EXPECT_EQ(Restore(), ExitCode::kFailed) << lines;
    EXPECT_NE(lines.find("「book.xbd.dbuk-undo」が"), std::string::npos) << lines;
    EXPECT_EQ(Edit(), ExitCode::kFailed) << lines;
    EXPECT_NE(lines.find("「book.xbd.dbuk-undo」が"), std::string::npos) << lines;
    EXPECT_EQ(platform::ReadAllBytes(binder), half);
    EXPECT_EQ(platform::ReadAllBytes(binder + ".dbuk-run"), Program::JsonBytes(record)) << "the story stays";
    Unplant(binder + ".dbuk-undo");
    platform::DeleteFile(binder + ".dbuk-undo");
  }
#ifndef _WIN32
  SetUp();
  ASSERT_TRUE(Plant("pipe", binder + ".dbuk"));
  EXPECT_EQ(Restore(), ExitCode::kFailed);
  EXPECT_NE(lines.find("「book.xbd.dbuk」が通常のファイルではない（パイプやデバイスなど）ため中止しました。"),
            std::string::npos)
      << lines;
  EXPECT_EQ(platform::ReadAllBytes(binder), start);
  EXPECT_FALSE(platform::FileExists(binder + ".dbuk-run"));
#endif
}

#ifndef _WIN32
// A pipe at the marker: a reader's look at it never waits for a writer at
// its other end, and a command refuses it by name.
TEST_F(SideFileSwapTest, APipeAtTheMarkerIsNeverWaitedOn) {
  ASSERT_TRUE(Plant("pipe", binder + ".dbuk-run"));
  const GuardView view(binder);
  EXPECT_NE(view.State(), MarkerState::Held);
  EXPECT_EQ(view.Owner(), "");
  EXPECT_EQ(view.RestorePoint(), binder + ".dbuk");
  EXPECT_EQ(Edit(), ExitCode::kFailed);
  EXPECT_NE(lines.find("「book.xbd.dbuk-run」が通常のファイルではない（パイプやデバイスなど）ため中止しました。"),
            std::string::npos)
      << lines;
  EXPECT_EQ(platform::ReadAllBytes(binder), start);
}
#endif

// A link at the marker that leads nowhere: taking the marker creates
// nothing at its target, and the command is refused.
TEST_F(SideFileSwapTest, ADanglingLinkAtTheMarkerMakesNoFileAtItsTarget) {
  const std::string target = folder / "nowhere" ;
  if (!testsupport::MakeSymlink(target, binder + ".dbuk-run")) GTEST_SKIP() << "no link could be made here";
  bool planted = false;
  {
    // Made a link only after the guard looked at the name.
    testsupport::RemoveSymlink(binder + ".dbuk-run");
    fixture::PlantedFileStep plant("create " + binder + ".dbuk-run",
                                   [&] { planted = testsupport::MakeSymlink(target, binder + ".dbuk-run"); });
    EXPECT_EQ(Edit(), ExitCode::kFailed) << lines;
  }
  EXPECT_TRUE(planted);
  EXPECT_FALSE(platform::Exists(target)) << "made through the link";
  EXPECT_EQ(platform::ReadAllBytes(binder), start);
  testsupport::RemoveSymlink(binder + ".dbuk-run");
}

}  // namespace
}  // namespace folioset
