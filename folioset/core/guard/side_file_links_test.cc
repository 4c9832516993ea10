#include <gtest/gtest.h>

#include <string>

#include "folioset/core/exit_code.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/operation_error.h"
#include "folioset/testsupport/sample_binder.h"
#include "platform/file_steps.h"
#include "platform/filesystem.h"
#include "testsupport/links.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

// Another user of the folder plants the link at the run marker after the
// guard has looked at the name, just as the guard opens it.
std::string g_marker, g_victim;
bool g_symbolic = false, g_planted = false;

void PlantAtTheMarkersOpen(platform::FileStep step, const std::string& path) {
  if (step != platform::FileStep::Create || path != g_marker || g_planted) return;
  g_planted = g_symbolic ? testsupport::MakeSymlink(g_victim, g_marker) : testsupport::MakeHardLink(g_victim, g_marker);
}

// Planted before the command: each side file that is a link of either kind is
// refused by name, and what it leads to is neither written nor deleted (Wine
// deletes the target of a symbolic link it is asked to delete).
TEST(SideFileLinks, ALinkAtASideFileIsRefusedByNameAndWhatItLeadsToStays) {
  for (const char* suffix : {".dbuk-run", ".dbuk-tmp", ".dbuk-undo", ".dbuk-found"}) {
    for (bool symbolic : {true, false}) {
      SCOPED_TRACE(std::string(suffix) + (symbolic ? " symbolic link" : " hard link"));
      testsupport::TempFolder folder;
      const std::string binder = platform::FullPath(folder / "book.xbd");
      fixture::MakeSampleBinder(binder);
      const std::string start = platform::ReadAllBytes(binder);
      const std::string victim = folder.Write("victim.txt", "not to be touched");
      const std::string side = binder + suffix;
      if (symbolic ? !testsupport::MakeSymlink(victim, side) : !testsupport::MakeHardLink(victim, side)) {
        ADD_FAILURE() << "no link could be made here";
        continue;
      }
      bool ran = false;
      try {
        Program::Guarded(binder, "edit", {"edit"}, [&] {
          ran = true;
          return ExitCode::kSuccess;
        });
        ADD_FAILURE() << "no error";
      } catch (const OperationError& e) {
        EXPECT_EQ(e.what(), "「book.xbd" + std::string(suffix) +
                                "」がリンクになっているため中止しました。リンクを削除してください。");
      }
      if (symbolic) testsupport::RemoveSymlink(side);
      EXPECT_FALSE(ran);
      EXPECT_EQ(platform::ReadAllBytes(victim), "not to be touched");
      EXPECT_EQ(platform::ReadAllBytes(binder), start);
    }
  }
}

TEST(SideFileLinks, ALinkPlantedAsTheMarkerIsOpenedIsRefusedNeverWrittenThrough) {
  for (bool symbolic : {true, false}) {
    SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
    testsupport::TempFolder folder;
    const std::string binder = platform::FullPath(folder / "book.xbd");
    fixture::MakeSampleBinder(binder);
    const std::string start = platform::ReadAllBytes(binder);
    g_marker = binder + ".dbuk-run";
    g_victim = folder.Write("victim.txt", "not to be touched");
    g_symbolic = symbolic;
    g_planted = false;
    platform::SetFileStepHook(PlantAtTheMarkersOpen);
    bool ran = false;
    try {
      Program::Guarded(binder, "rotate", {"rotate"}, [&] {
        ran = true;
        return ExitCode::kSuccess;
      });
      ADD_FAILURE() << "the guard took the link as its marker";
    } catch (const OperationError& e) {
      EXPECT_NE(std::string(e.what()).find("リンク"), std::string::npos) << e.what();
    }
    platform::SetFileStepHook(nullptr);
    if (symbolic && g_planted) testsupport::RemoveSymlink(g_marker);
    EXPECT_TRUE(g_planted) << "no link could be made here";
    EXPECT_FALSE(ran);
    EXPECT_EQ(platform::ReadAllBytes(g_victim), "not to be touched");
    EXPECT_EQ(platform::ReadAllBytes(binder), start);
  }
}

}  // namespace
}  // namespace folioset
