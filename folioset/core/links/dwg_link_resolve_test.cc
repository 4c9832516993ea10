/*
 * Tests Resolve and Exists against real files in a temporary folder. The fixture makes the
 * binder's folder "new", turns table paths into full paths through At, and writes each listed file
 * with its own name as content. Every table row starts from an emptied folder, so the files of one
 * row never reach the next.
 */
#include <gtest/gtest.h>

#include <vector>

#include "folioset/core/links/dwg_link.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

using Text = std::optional<std::string>;

// A binder in "new" beside the places a drawing may be recorded at.
class DwgLinkResolve : public ::testing::Test {
 protected:
  // Called again for each table row after the folder is deleted, to make "new" once more.
  void SetUp() override { platform::CreateDirectories(At("new")); }
  std::string At(const std::string& relative) const { return platform::FullPath(folder / relative); }
  void Make(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
      platform::CreateDirectories(platform::ParentOf(At(file)));
      // The content only serves to make a regular file at that place.
      platform::WriteAllBytes(At(file), file);
    }
  }
  std::string Binder() const { return At("new/book.xbd"); }
  testsupport::TempFolder folder;
};

TEST_F(DwgLinkResolve, TriesThePreferredFormFirstThenAbsoluteUncAndRelative) {
  struct Case {
    const char* what;
    std::vector<std::string> files;  // made before the search
    Text dwg, dwgUnc, dwgRel, mode;
    Text found;  // as a place in the test's folder
  } cases[] = {
      {"rel: the moved drawing before the stale absolute path",
       {"old/a.dwg", "new/dwg/a.dwg"}, "old/a.dwg", "unc/a.dwg", "dwg/a.dwg", "rel", "new/dwg/a.dwg"},
      {"rel: absolute when the relative form is gone",
       {"old/a.dwg"}, "old/a.dwg", "unc/a.dwg", "dwg/a.dwg", "rel", "old/a.dwg"},
      {"rel: UNC when neither the relative nor the absolute form is there",
       {"unc/a.dwg"}, "old/a.dwg", "unc/a.dwg", "dwg/a.dwg", "rel", "unc/a.dwg"},
      {"abs: the absolute path first",
       {"old/a.dwg", "unc/a.dwg", "new/dwg/a.dwg"}, "old/a.dwg", "unc/a.dwg", "dwg/a.dwg", "abs", "old/a.dwg"},
      {"abs: then UNC", {"unc/a.dwg", "new/dwg/a.dwg"}, "old/a.dwg", "unc/a.dwg", "dwg/a.dwg", "abs", "unc/a.dwg"},
      {"abs: then relative", {"new/dwg/a.dwg"}, "old/a.dwg", "unc/a.dwg", "dwg/a.dwg", "abs", "new/dwg/a.dwg"},
      {"abs: relative when the others are none", {"new/dwg/a.dwg"}, std::nullopt, std::nullopt, "dwg/a.dwg",
       "abs", "new/dwg/a.dwg"},
      {"same: the copy beside the binder though the absolute path exists",
       {"old/a.dwg", "new/a.dwg"}, "old/a.dwg", std::nullopt, "../old/a.dwg", "same", "new/a.dwg"},
      {"same: the name taken from the relative form when there is no absolute one",
       {"new/a.dwg", "new/dwg/a.dwg"}, std::nullopt, std::nullopt, "dwg/a.dwg", "same", "new/a.dwg"},
      {"same: the absolute path when there is no copy beside the binder",
       {"old/a.dwg"}, "old/a.dwg", std::nullopt, "dwg/a.dwg", "same", "old/a.dwg"},
      {"same: the relative form after the others", {"new/dwg/a.dwg"}, "old/a.dwg", "unc/a.dwg", "dwg/a.dwg",
       "same", "new/dwg/a.dwg"},
      // Modes are normalized: other letter cases, other words and none read as "abs".
      {"REL is abs", {"old/a.dwg", "new/dwg/a.dwg"}, "old/a.dwg", std::nullopt, "dwg/a.dwg", "Rel", "old/a.dwg"},
      {"SAME is abs", {"old/a.dwg", "new/a.dwg"}, "old/a.dwg", std::nullopt, "dwg/a.dwg", "SAME", "old/a.dwg"},
      {"no mode is abs", {"old/a.dwg", "new/dwg/a.dwg"}, "old/a.dwg", std::nullopt, "dwg/a.dwg", std::nullopt,
       "old/a.dwg"},
      {"nothing there", {"other/a.dwg"}, "old/a.dwg", "unc/a.dwg", "dwg/a.dwg", "rel", std::nullopt},
      {"nothing recorded", {"new/a.dwg"}, std::nullopt, std::nullopt, std::nullopt, "same", std::nullopt},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::DeleteTree(folder.Path());
    SetUp();
    Make(c.files);
    // dwg and dwgUnc are recorded as absolute forms, so they are made full here; dwgRel stays
    // relative to the binder's folder "new".
    if (c.dwg) c.dwg = At(*c.dwg);
    if (c.dwgUnc) c.dwgUnc = At(*c.dwgUnc);
    Text found = DwgLink::Resolve(Binder(), c.dwg, c.dwgUnc, c.dwgRel, c.mode);
    // An expected place is made full, and none stays none.
    EXPECT_EQ(found, c.found ? Text(At(*c.found)) : c.found);
  }
}

// A folder named like the drawing at every recorded place is skipped in all three modes; only a
// real file, here at the UNC form, is found.
TEST_F(DwgLinkResolve, AFolderIsNoDrawing) {
  platform::CreateDirectories(At("old/a.dwg"));
  platform::CreateDirectories(At("new/a.dwg"));
  platform::CreateDirectories(At("new/dwg/a.dwg"));
  for (const char* mode : {"abs", "rel", "same"}) {
    EXPECT_EQ(DwgLink::Resolve(Binder(), At("old/a.dwg"), At("old/a.dwg"), "dwg/a.dwg", mode), std::nullopt) << mode;
  }
  Make({"unc/a.dwg"});
  EXPECT_EQ(DwgLink::Resolve(Binder(), At("old/a.dwg"), At("unc/a.dwg"), "dwg/a.dwg", "rel"), At("unc/a.dwg"));
}

// The answer keeps the "./" of the recorded path: Resolve returns the absolute form as given, not
// its full path.
TEST_F(DwgLinkResolve, TheRecordedAbsolutePathIsAnsweredAsRecorded) {
  Make({"old/a.dwg"});
  std::string recorded = folder / "old/./a.dwg";
  EXPECT_EQ(DwgLink::Resolve(Binder(), recorded, std::nullopt, std::nullopt, "abs"), recorded);
}

// Only regular files count: a folder, a missing file, a path under a file, the empty string and
// none are all false.
TEST_F(DwgLinkResolve, ExistsOnlyForFiles) {
  Make({"new/a.dwg"});
  EXPECT_TRUE(DwgLink::Exists(At("new/a.dwg")));
  EXPECT_FALSE(DwgLink::Exists(At("new")));
  EXPECT_FALSE(DwgLink::Exists(At("new/b.dwg")));
  EXPECT_FALSE(DwgLink::Exists(At("new/a.dwg/x.dwg")));  // under a file
  EXPECT_FALSE(DwgLink::Exists(""));
  EXPECT_FALSE(DwgLink::Exists(std::nullopt));
#ifdef _WIN32
  // A name that Windows refuses gives false rather than an error.
  EXPECT_FALSE(DwgLink::Exists(At("new/a<b>.dwg")));
#endif
}

}  // namespace
}  // namespace folioset
