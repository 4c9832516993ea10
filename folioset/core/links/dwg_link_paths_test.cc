/*
 * Table tests of the path forms in DwgLink: ToRelative, its round trip through UnderBinder, and
 * BinderDir and UnderBinder on their own. Rows are written with forward slashes and made native by
 * Native, so the same tables run on both targets. Expected folders and full paths pass through
 * platform::FullPath, so that they match the running drive and current folder. Windows-only rows
 * cover drive letters, shares and long-path prefixes.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "folioset/core/links/dwg_link.h"
#include "platform/filesystem.h"
#include "platform/path.h"

namespace folioset {
namespace {

using Text = std::optional<std::string>;

// Tables are written with "/"; each target reads them in its own form. On
// Windows a path like "\p\b" lies on the current drive.
Text Native(const char* path) {
  // A null row entry stands for none, so a row can expect no result.
  if (path == nullptr) return std::nullopt;
  std::string native(path);
  // Only the separators change; on Windows "/p/b" becomes "\p\b", which lies on the current drive.
  std::replace(native.begin(), native.end(), '/', platform::kPathSeparator);
  return native;
}

TEST(DwgLinkToRelative, StepsUpDownAndAcrossFromTheBindersFolder) {
  struct Case {
    const char *binder, *drawing, *relative;
  } cases[] = {
      {"/p/b/book.xbd", "/p/b/a.dwg", "a.dwg"},
      {"/p/b/book.xbd", "/p/b/sub/deep/a.dwg", "sub/deep/a.dwg"},
      {"/p/b/book.xbd", "/p/c/a.dwg", "../c/a.dwg"},
      {"/p/b/q/book.xbd", "/a.dwg", "../../../a.dwg"},
      {"/book.xbd", "/p/a.dwg", "p/a.dwg"},
      // A shared beginning of a name is not a shared folder.
      {"/p/bin/book.xbd", "/p/binder/a.dwg", "../binder/a.dwg"},
      // Names differing only in letter case are the same folder.
      {"/p/b/book.xbd", "/P/B/Sub/a.dwg", "Sub/a.dwg"},
      {"/p/ｂ/book.xbd", "/p/Ｂ/a.dwg", "a.dwg"},
      {"/p/図面/book.xbd", "/p/図面/平面図.dwg", "平面図.dwg"},
      // Steps in the given paths are resolved first.
      {"/p/b/./x/../book.xbd", "/p/b/../c/./a.dwg", "../c/a.dwg"},
  };
  // Expected relative forms are made native too, e.g. "..\c\a.dwg" on Windows; the drawing names
  // the failing row.
  for (const Case& c : cases) {
    EXPECT_EQ(DwgLink::ToRelative(*Native(c.binder), Native(c.drawing)), Native(c.relative)) << c.drawing;
  }
}

// Joining each relative form to the binder's folder must give back the drawing's full path,
// whether the drawing is below, beside or above the binder.
TEST(DwgLinkToRelative, LeadsBackToTheDrawingThroughUnderBinder) {
  const char* drawings[] = {"/p/b/a.dwg", "/p/b/s/t/a.dwg", "/p/c/a.dwg", "/a.dwg", "/q/r/図面.dwg"};
  std::string binder = *Native("/p/b/book.xbd");
  for (const char* drawing : drawings) {
    Text relative = DwgLink::ToRelative(binder, Native(drawing));
    ASSERT_TRUE(relative) << drawing;
    EXPECT_EQ(DwgLink::UnderBinder(binder, relative), platform::FullPath(*Native(drawing))) << drawing;
  }
}

// An empty binder, a root binder with no folder, and a none or empty drawing each give none.
TEST(DwgLinkToRelative, NoneWithoutBinderFolderOrDrawing) {
  EXPECT_EQ(DwgLink::ToRelative("", Native("/p/a.dwg")), std::nullopt);
  // "/" has no names after its root, so BinderDir gives none and ToRelative stops there.
  EXPECT_EQ(DwgLink::ToRelative(*Native("/"), Native("/p/a.dwg")), std::nullopt);
  EXPECT_EQ(DwgLink::ToRelative(*Native("/p/book.xbd"), std::nullopt), std::nullopt);
  EXPECT_EQ(DwgLink::ToRelative(*Native("/p/book.xbd"), ""), std::nullopt);
}

#ifdef _WIN32
// Different drives, servers or shares are different volumes and give none; roots are compared
// without regard to case and in classic form, so "\\?\UNC\srv\share" and "\\srv\share" count as
// one volume.
TEST(DwgLinkToRelative, DrivesAndSharesOnWindows) {
  struct Case {
    const char *binder, *drawing;
    Text relative;
  } cases[] = {
      {R"(C:\b\book.xbd)", R"(D:\b\a.dwg)", std::nullopt},
      {R"(C:\b\book.xbd)", R"(c:\B\a.dwg)", "a.dwg"},
      {R"(C:\b\book.xbd)", R"(C:/b/s/a.dwg)", R"(s\a.dwg)"},
      {R"(C:\book.xbd)", R"(C:\図面\A.dwg)", R"(図面\A.dwg)"},
      {R"(\\srv\share\b\book.xbd)", R"(\\SRV\Share\b\d\a.dwg)", R"(d\a.dwg)"},
      {R"(\\srv\share\b\book.xbd)", R"(\\srv\share\c\a.dwg)", R"(..\c\a.dwg)"},
      {R"(\\srv\share\b\book.xbd)", R"(\\srv\other\b\a.dwg)", std::nullopt},
      {R"(\\srv\share\b\book.xbd)", R"(\\srv2\share\b\a.dwg)", std::nullopt},
      {R"(\\srv\share\b\book.xbd)", R"(C:\b\a.dwg)", std::nullopt},
      {R"(C:\b\book.xbd)", R"(\\srv\share\b\a.dwg)", std::nullopt},
      // Long-path forms name the same volumes as their classic forms.
      {R"(\\?\C:\b\book.xbd)", R"(C:\b\s\a.dwg)", R"(s\a.dwg)"},
      {R"(C:\b\book.xbd)", R"(\\?\c:\B\a.dwg)", "a.dwg"},
      {R"(\\?\Z:\b\book.xbd)", R"(\\?\Z:\c\a.dwg)", R"(..\c\a.dwg)"},
      {R"(\\?\C:\b\book.xbd)", R"(\\?\D:\b\a.dwg)", std::nullopt},
      {R"(\\?\UNC\srv\share\b\book.xbd)", R"(\\srv\share\c\a.dwg)", R"(..\c\a.dwg)"},
      {R"(\\srv\share\b\book.xbd)", R"(\\?\UNC\SRV\share\b\a.dwg)", "a.dwg"},
      {R"(C:\b\book.xbd)", R"(\\?\UNC\srv\share\b\a.dwg)", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(DwgLink::ToRelative(c.binder, c.drawing), c.relative) << c.drawing;
}
#endif

// A root has no folder, a file in a root has the root as its folder, and shares and long-path
// forms come back in classic form.
TEST(DwgLinkBinderDir, IsTheFolderOfTheFullPath) {
  struct Case {
    const char *binder, *folder;
  } cases[] = {
      {"/p/b/book.xbd", "/p/b"},
      {"/p/b/../c/book.xbd", "/p/c"},
      {"/book.xbd", "/"},
      {"/", nullptr},
#ifdef _WIN32
      {R"(C:\book.xbd)", R"(C:\)"},
      {R"(D:\b\book.xbd)", R"(D:\b)"},
      {R"(C:\)", nullptr},
      {R"(\\srv\share\book.xbd)", R"(\\srv\share)"},
      {R"(\\srv\share)", nullptr},
      {R"(\\?\C:\book.xbd)", R"(C:\)"},
      {R"(\\?\D:\b\book.xbd)", R"(D:\b)"},
      {R"(\\?\UNC\srv\share\b\book.xbd)", R"(\\srv\share\b)"},
#endif
  };
  for (const Case& c : cases) {
    Text folder = Native(c.folder);
    // A null expected folder stays none; any other is made full so that drive and form match what
    // BinderDir returns.
    EXPECT_EQ(DwgLink::BinderDir(*Native(c.binder)), folder ? Text(platform::FullPath(*folder)) : folder) << c.binder;
  }
  EXPECT_EQ(DwgLink::BinderDir(""), std::nullopt);
}

// A relative binder path is made full against the process's current folder, so its folder is the
// full path of "s".
TEST(DwgLinkBinderDir, RelativeBinderPathsStartAtTheCurrentFolder) {
  EXPECT_EQ(DwgLink::BinderDir(*Native("s/book.xbd")), platform::FullPath("s"));
}

// Covers plain joins, ".." steps that stop at the root ("../../../../a.dwg" from "/p/b" gives
// "/a.dwg"), rooted forms kept as they are, and none for a blank relative form or a binder without
// a folder.
TEST(DwgLinkUnderBinder, CombinesWithTheBindersFolder) {
  struct Case {
    const char *binder, *relative, *full;
  } cases[] = {
      {"/p/b/book.xbd", "a.dwg", "/p/b/a.dwg"},
      {"/p/b/book.xbd", "s/a.dwg", "/p/b/s/a.dwg"},
      {"/p/b/book.xbd", "../c/a.dwg", "/p/c/a.dwg"},
      {"/p/b/book.xbd", "./s/../a.dwg", "/p/b/a.dwg"},
      {"/p/b/book.xbd", "../../../../a.dwg", "/a.dwg"},
      // A rooted path replaces the folder.
      {"/p/b/book.xbd", "/q/a.dwg", "/q/a.dwg"},
#ifdef _WIN32
      {R"(C:\b\book.xbd)", R"(D:\q\a.dwg)", R"(D:\q\a.dwg)"},
      {R"(C:\b\book.xbd)", R"(\\srv\share\a.dwg)", R"(\\srv\share\a.dwg)"},
      {R"(\\srv\share\b\book.xbd)", R"(..\c\a.dwg)", R"(\\srv\share\c\a.dwg)"},
#endif
      {"/p/b/book.xbd", nullptr, nullptr},
      {"/p/b/book.xbd", "", nullptr},
      {"/", "a.dwg", nullptr},
  };
  for (const Case& c : cases) {
    Text full = Native(c.full);
    EXPECT_EQ(DwgLink::UnderBinder(*Native(c.binder), Native(c.relative)), full ? Text(platform::FullPath(*full)) : full)
        << (c.relative ? c.relative : "(none)");
  }
  // An empty binder has no folder, so even a usable relative form gives none.
  EXPECT_EQ(DwgLink::UnderBinder("", "a.dwg"), std::nullopt);
}

}  // namespace
}  // namespace folioset
