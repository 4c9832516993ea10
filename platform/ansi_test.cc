#include "platform/ansi.h"

#include <gtest/gtest.h>

#include "platform/filesystem.h"
#include "testsupport/temp_folder.h"

namespace platform {
namespace {

struct AnsiCase {
  const char* utf8;
  std::optional<std::string> ansi;
};

const AnsiCase kCases[] = {
    {"", std::string()},
    {"C:\\plain\\A-1.dwg", std::string("C:\\plain\\A-1.dwg")},
    {"図面_テスト.txt", std::string("\x90\x7d\x96\xca\x5f\x83\x65\x83\x58\x83\x67\x2e\x74\x78\x74")},
    {"ｶﾅ", std::string("\xb6\xc5")},  // half-width katakana: one byte each
    {"①", std::string("\x87\x40")},
    {"caf\xc3\xa9", std::nullopt},        // é would be "e" by best fit
    {"\xf0\x9f\x98\x80", std::nullopt},    // an emoji
    {"\xe4\xb8\xad\xe2\x82\xac", std::nullopt},  // a euro sign after a kanji
    {"\xc2\xa5", std::nullopt},                  // the yen sign: best fit only
    {"\xef\xbd\x9e", std::string("\x81\x60")},  // the full-width tilde
    {"\xe3\x80\x9c", std::nullopt},             // the wave dash: 0x8160 reads back as the tilde
};

TEST(Ansi, ToAnsiIsExactOrNothing) {
  for (const AnsiCase& c : kCases) {
    EXPECT_EQ(ToAnsi(c.utf8), c.ansi) << c.utf8;
    if (c.ansi) {
      EXPECT_EQ(FromAnsi(*c.ansi), c.utf8) << c.utf8;
    }
  }
}

TEST(Ansi, BestFitNeverFails) {
  for (const AnsiCase& c : kCases) {
    if (c.ansi) {
      EXPECT_EQ(ToAnsiBestFit(c.utf8), *c.ansi) << c.utf8;
    } else {
      EXPECT_FALSE(ToAnsiBestFit(c.utf8).empty()) << c.utf8;  // something stands in for the character
    }
  }
  EXPECT_EQ(ToAnsiBestFit("A\xf0\x9f\x98\x80" "B").front(), 'A');
  EXPECT_EQ(ToAnsiBestFit("A\xf0\x9f\x98\x80" "B").back(), 'B');
}

TEST(Ansi, ShortPathNamesTheSameFile) {
  testsupport::TempFolder temp;
  std::string path = temp.Write("図面_長い名前のテスト.txt", "x");
  std::optional<std::string> shortPath = ShortPath(path);
#ifdef _WIN32
  ASSERT_TRUE(shortPath.has_value());
  EXPECT_EQ(platform::ReadAllBytes(*shortPath), "x");
#else
  EXPECT_EQ(shortPath, std::nullopt);  // no short names here
#endif
  EXPECT_EQ(ShortPath(temp / "missing.txt"), std::nullopt);
}

}  // namespace
}  // namespace platform
