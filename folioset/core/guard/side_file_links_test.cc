#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folioset/core/exit_code.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/guard/restore.h"
#include "folioset/core/guard/side_files.h"
#include "folioset/core/operation_error.h"
#include "folioset/testsupport/sample_binder.h"
#include "platform/console.h"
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

// What is planted at a side file before the command.
enum class Planted { SymbolicLink, HardLink, Folder };

const char* Describe(Planted planted) {
  switch (planted) {
    case Planted::SymbolicLink: return "symbolic link";
    case Planted::HardLink: return "hard link";
    case Planted::Folder: return "folder";
  }
  return "?";
}

// Planted before the command at any side file the guard may write: a link of
// either kind, or a folder in the way, is refused by name before anything is
// written, and what a link leads to is neither written nor deleted (Wine
// deletes the target of a symbolic link it is asked to delete). A command
// only ever replaces the backup, name and all; "restore", which reads it,
// refuses it too.
TEST(SideFileLinks, ALinkOrAFolderAtASideFileIsRefusedByNameAndWhatItLeadsToStays) {
  const std::size_t count = SideFiles("").Written().size();
  for (const bool restoring : {false, true}) {
    for (std::size_t i = 0; i < count; ++i) {
      testsupport::TempFolder folder;
      const std::string binder = platform::FullPath(folder / "book.xbd");
      const SideFiles sides(binder);
      const std::string side = sides.Written()[i], suffix = sides.SuffixOf(side);
      if (!restoring && side == sides.Backup) continue;
      for (const Planted planted : {Planted::SymbolicLink, Planted::HardLink, Planted::Folder}) {
        SCOPED_TRACE((restoring ? "restore, " : "edit, ") + suffix + " " + Describe(planted));
        for (const std::string& other : sides.All()) platform::DeleteFile(other);
        platform::DeleteFile(binder);
        fixture::MakeSampleBinder(binder);
        if (restoring && side != sides.Backup) {
          platform::WriteAllBytes(sides.Backup, platform::ReadAllBytes(binder));
          fixture::EditSampleBinder(binder, "戻される編集");
        }
        const std::string present = platform::ReadAllBytes(binder);
        const std::string victim = folder.Write("victim.txt", "not to be touched");
        const bool made = planted == Planted::SymbolicLink ? testsupport::MakeSymlink(victim, side)
                          : planted == Planted::HardLink   ? testsupport::MakeHardLink(victim, side)
                                                           : (platform::CreateDirectories(side), true);
        if (!made) {
          ADD_FAILURE() << "no link could be made here";
          continue;
        }
        // The marker is refused before the run is taken, with no word on the binder.
        const std::string message =
            "「book.xbd" + suffix + "」" +
            (planted == Planted::Folder ? "という名前のフォルダがあるため中止しました。フォルダの名前を変えてください。"
                                        : "がリンクになっているため中止しました。リンクを削除してください。") +
            (restoring ? "「book.xbd」は元のままです。" : "");
        bool ran = false;
        try {
          platform::ConsoleCapture capture;
          if (restoring) {
            Program::Restore({"restore", binder});
          } else {
            Program::Guarded(binder, "edit", {"edit"}, [&] {
              ran = true;
              return ExitCode::kSuccess;
            });
          }
          ADD_FAILURE() << "no error";
        } catch (const OperationError& e) {
          EXPECT_EQ(e.what(), message);
        }
        if (planted == Planted::SymbolicLink) testsupport::RemoveSymlink(side);
        if (planted == Planted::Folder) platform::RemoveDirectory(side);
        EXPECT_FALSE(ran);
        EXPECT_EQ(platform::ReadAllBytes(victim), "not to be touched");
        EXPECT_EQ(platform::ReadAllBytes(binder), present);
        // Nothing written beside it either.
        for (const std::string& other : sides.All()) {
          if (other != side && !(restoring && other == sides.Backup)) {
            EXPECT_FALSE(platform::Exists(other)) << other;
          }
        }
      }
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
