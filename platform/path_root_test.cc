/*
 * Checks RootOf and WithoutLongPathPrefix against tables of inputs and expected results, with rows
 * that differ between Windows and POSIX builds; each row streams its path into the failure
 * message, so a mismatch names the input that caused it.
 */
#include <gtest/gtest.h>

#include "platform/path.h"

namespace platform {
namespace {

// On Windows a drive counts only when its letter is an ASCII letter, so "1:\p" and "図:\p" are
// relative and give ""; on POSIX a doubled leading slash is just "/".
TEST(RootOf, NamesTheVolumePart) {
  struct Case {
    const char *path, *root;
  } cases[] = {
      {"/", "/"},
      {"/p/a.dwg", "/"},
      {"a.dwg", ""},
      {"", ""},
#ifdef _WIN32
      {R"(C:\p\a.dwg)", R"(C:\)"},
      {R"(c:/p)", R"(c:/)"},
      {R"(C:a.dwg)", R"(C:)"},
      {R"(C:)", R"(C:)"},
      {R"(\p\a.dwg)", R"(\)"},
      {R"(\\srv\share\p\a.dwg)", R"(\\srv\share)"},
      {R"(\\srv\share)", R"(\\srv\share)"},
      {R"(\\srv)", R"(\\srv)"},
      {R"(//srv/share/p)", R"(//srv/share)"},
      {R"(1:\p)", ""},
      {R"(図:\p)", ""},
#else
      {R"(C:\p\a.dwg)", ""},
      {"//srv/share", "/"},
#endif
  };
  for (const Case& c : cases) EXPECT_EQ(RootOf(c.path), c.root) << c.path;
}

// The "\\.\" device prefix is not the long-path prefix, so that path comes back unchanged; on
// POSIX a backslash form is ordinary text.
TEST(WithoutLongPathPrefix, GivesTheClassicForm) {
  struct Case {
    const char *path, *classic;
  } cases[] = {
      {"/p/a.dwg", "/p/a.dwg"},
      {"", ""},
#ifdef _WIN32
      {R"(\\?\C:\p\a.dwg)", R"(C:\p\a.dwg)"},
      {R"(\\?\UNC\srv\share\p)", R"(\\srv\share\p)"},
      {R"(C:\p\a.dwg)", R"(C:\p\a.dwg)"},
      {R"(\\srv\share\p)", R"(\\srv\share\p)"},
      {R"(\\.\C:\p)", R"(\\.\C:\p)"},
#else
      {R"(\\?\C:\p)", R"(\\?\C:\p)"},
#endif
  };
  for (const Case& c : cases) EXPECT_EQ(WithoutLongPathPrefix(c.path), c.classic) << c.path;
}

}  // namespace
}  // namespace platform
