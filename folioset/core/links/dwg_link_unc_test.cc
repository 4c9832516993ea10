/*
 * Tests ToUnc through FakeConnection, a ConnectionQuery that answers for one drive and records
 * every name it is asked, and through the system query where the target allows. The fake follows
 * the two calls ToUnc makes: a call without a large enough buffer reports the length needed, and a
 * call with one fills it and returns secondResult. Rows cover paths without a drive, local drives,
 * share forms, letter case and a provider that fails or throws.
 */
#include <gtest/gtest.h>

#include <vector>

#include "folioset/core/links/dwg_link.h"
#include "platform/error.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

using Text = std::optional<std::string>;

// A network provider that knows one mapped drive. Mapping a drive cannot be
// set up under Wine, so the steps after the size query are shown through it.
struct FakeConnection {
  std::u16string drive = u"Z:";
  std::u16string remote = u"\\\\srv\\share";
  bool knowsNoSize = false;
  std::uint32_t secondResult = 0;
  std::vector<std::u16string> asked;

  DwgLink::ConnectionQuery Query() {
    return [this](const std::u16string& local, char16_t* buffer, std::uint32_t& length) -> std::uint32_t {
      asked.push_back(local);
      // Any other drive gets a nonzero code and no length, so ToUnc's length check ends the
      // search.
      if (local != drive) return 2250;
      // The length counts the terminator: "\\srv\share" needs 12.
      std::uint32_t needed = std::uint32_t(remote.size() + 1);
      if (buffer == nullptr || length < needed) {
        // With knowsNoSize the length stays 0, which ToUnc reads as no mapping after a single
        // call.
        if (!knowsNoSize) length = needed;
        return 234;
      }
      std::copy(remote.begin(), remote.end(), buffer);
      buffer[remote.size()] = u'\0';
      return secondResult;
    };
  }
};

// None of these has a drive root, so ToUnc returns before asking; the empty list of names asked
// shows that no query was made.
TEST(DwgLinkToUnc, NoneForPathsWithoutADrive) {
  const Text paths[] = {std::nullopt, "", R"(\\srv\share\図面\A.dwg)", "//srv/share/A.dwg", "/p/A.dwg", "A.dwg",
                        R"(図面\A.dwg)"};
  for (const Text& path : paths) {
    FakeConnection fake;
    fake.drive = u"";  // would answer for anything asked with no name
    EXPECT_EQ(DwgLink::ToUnc(path, fake.Query()), std::nullopt) << path.value_or("(none)");
    EXPECT_TRUE(fake.asked.empty()) << path.value_or("(none)");
  }
}

// A path in a temporary folder is on a local drive, or has no drive on POSIX, so the system query
// gives none.
TEST(DwgLinkToUnc, NoneForALocalFolder) {
  testsupport::TempFolder folder;
  EXPECT_EQ(DwgLink::ToUnc(folder / "a.dwg"), std::nullopt);
}

#ifdef _WIN32
TEST(DwgLinkToUnc, NoneForLocalDrivesThroughTheSystem) {
  std::uint32_t length = 0;
  // The system query answers the local drive C: with a nonzero result.
  EXPECT_NE(DwgLink::WNetGetConnectionW(u"C:", nullptr, length), 0u);
  EXPECT_EQ(DwgLink::ToUnc(R"(C:\図面\A.dwg)"), std::nullopt);
}

// Trailing backslashes of the share are trimmed, a share of backslashes alone gives none, the rest
// of the path is appended as written, and a drive-relative path or an unknown drive gives none.
TEST(DwgLinkToUnc, PutsTheShareInPlaceOfTheDrive) {
  struct Case {
    const char* what;
    std::u16string remote;
    Text path, unc;
  } cases[] = {
      {"a file", u"\\\\srv\\share", R"(Z:\図面\A.dwg)", R"(\\srv\share\図面\A.dwg)"},
      {"the drive's root", u"\\\\srv\\share", R"(Z:\)", R"(\\srv\share\)"},
      {"a share below a share", u"\\\\srv\\share\\proj", R"(Z:\A.dwg)", R"(\\srv\share\proj\A.dwg)"},
      {"trailing backslashes of the share", u"\\\\srv\\share\\\\", R"(Z:\A.dwg)", R"(\\srv\share\A.dwg)"},
      {"a share of backslashes only", u"\\\\", R"(Z:\A.dwg)", std::nullopt},
      {"a Japanese share", u"\\\\サーバ\\図面", R"(Z:\A.dwg)", R"(\\サーバ\図面\A.dwg)"},
      {"the rest as written", u"\\\\srv\\share", R"(Z:/a/../A.dwg)", R"(\\srv\share/a/../A.dwg)"},
      // Relative to the drive's current folder, which the share does not tell.
      {"a drive-relative path", u"\\\\srv\\share", R"(Z:A.dwg)", std::nullopt},
      {"another drive", u"\\\\srv\\share", R"(Y:\A.dwg)", std::nullopt},
  };
  for (const Case& c : cases) {
    FakeConnection fake;
    fake.remote = c.remote;
    EXPECT_EQ(DwgLink::ToUnc(c.path, fake.Query()), c.unc) << c.what;
  }
}

// The drive is asked as written, once for the size and once for the name, so a provider that knows
// only "z:" still answers.
TEST(DwgLinkToUnc, AsksForTheDriveInTheLetterCaseGiven) {
  FakeConnection fake;
  fake.drive = u"z:";
  EXPECT_EQ(DwgLink::ToUnc(R"(z:\A.dwg)", fake.Query()), R"(\\srv\share\A.dwg)");
  EXPECT_EQ(fake.asked, (std::vector<std::u16string>{u"z:", u"z:"}));
}

TEST(DwgLinkToUnc, NoneWhenTheProviderGivesNoSizeOrFails) {
  FakeConnection noSize;
  noSize.knowsNoSize = true;
  EXPECT_EQ(DwgLink::ToUnc(R"(Z:\A.dwg)", noSize.Query()), std::nullopt);
  // Without a size, ToUnc stops after the first call.
  EXPECT_EQ(noSize.asked.size(), 1u);

  FakeConnection failing;
  failing.secondResult = 1222;  // the network is not there
  EXPECT_EQ(DwgLink::ToUnc(R"(Z:\A.dwg)", failing.Query()), std::nullopt);
}

// A PlatformError thrown by the provider is caught inside ToUnc and gives none.
TEST(DwgLinkToUnc, AThrowingProviderGivesNone) {
  DwgLink::ConnectionQuery throwing = [](const std::u16string&, char16_t*, std::uint32_t&) -> std::uint32_t {
    // What the real query throws when the library cannot be bound.
    throw platform::PlatformError(platform::ErrorKind::NotFound, "mpr.dll missing");
  };
  EXPECT_EQ(DwgLink::ToUnc(R"(Z:\A.dwg)", throwing), std::nullopt);
}
#else
// "Z:\A.dwg" has no drive root on POSIX, so the fake is never asked; the system query fails and
// leaves length as it was.
TEST(DwgLinkToUnc, PosixHasNoMappedDrives) {
  FakeConnection fake;
  EXPECT_EQ(DwgLink::ToUnc(R"(Z:\A.dwg)", fake.Query()), std::nullopt);
  EXPECT_TRUE(fake.asked.empty());
  std::uint32_t length = 7;
  EXPECT_NE(DwgLink::WNetGetConnectionW(u"Z:", nullptr, length), 0u);
  EXPECT_EQ(length, 7u);
}
#endif

}  // namespace
}  // namespace folioset
