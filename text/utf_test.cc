/*
 * Checks the conversions in both directions: round trips through UTF-16 across the planes,
 * replacement of each malformed UTF-8 shape and of lone surrogates, how far NextCodePoint
 * advances, and what AppendUtf8 refuses.
 */
#include "text/utf.h"

#include <gtest/gtest.h>

namespace text {
namespace {

TEST(Utf, RoundTripsAcrossPlanes) {
  // U+10000 and U+10FFFF are the first and last supplementary code points, and the embedded NUL
  // must survive both directions.
  const std::string texts[] = {"", "abc", "図面「Ａ」", "é\u00AD\u200B", "\U0001F600x\U00010000\U0010FFFF",
                               std::string("a\0b", 3)};
  for (const auto& t : texts) EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(t)), t);
  EXPECT_EQ(Utf8ToUtf16("\U0001F600"), u"\xD83D\xDE00");
  EXPECT_EQ(Utf8ToUtf16("あa"), u"あa");
}

TEST(Utf8ToUtf16, MalformedSequencesBecomeReplacementCharacters) {
  // An invalid lead byte or a missing continuation costs one U+FFFD; "\xC0\xAF" gives two because
  // each of its bytes is refused on its own.
  const std::pair<std::string, std::u16string> cases[] = {
      {"a\xFF" "b", u"a\uFFFDb"},
      {"\xC3", u"\uFFFD"},                   // cut short at the end
      {"\xC3(", u"\uFFFD("},                 // the next byte is kept
      {"\xC0\xAF", u"\uFFFD\uFFFD"},         // overlong
      {"\xE0\x80\xAF", u"\uFFFD"},           // overlong three-byte form
      {"\xED\xA0\x80", u"\uFFFD"},           // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD"},       // beyond U+10FFFF
      {"\xE3\x81", u"\uFFFD"},
      {"\x80", u"\uFFFD"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Utf8ToUtf16(in), out) << in;
}

TEST(Utf16ToUtf8, LoneSurrogatesBecomeReplacementCharacters) {
  EXPECT_EQ(Utf16ToUtf8(u"a\xD800" "b"), "a\uFFFDb");
  EXPECT_EQ(Utf16ToUtf8(u"\xDC00"), "\uFFFD");
  EXPECT_EQ(Utf16ToUtf8(u"\xDE00\xD83D"), "\uFFFD\uFFFD");  // halves in the wrong order
  EXPECT_EQ(Utf16ToUtf8(u"\xD83D"), "\uFFFD");
}

TEST(NextCodePoint, AdvancesOverOneCharacter) {
  std::string s = "a図\U0001F600";
  std::size_t pos = 0;
  EXPECT_EQ(NextCodePoint(s, pos), U'a');
  EXPECT_EQ(pos, 1u);
  EXPECT_EQ(NextCodePoint(s, pos), U'図');
  // 図 is three bytes in UTF-8, so pos moves from 1 to 4.
  EXPECT_EQ(pos, 4u);
  EXPECT_EQ(NextCodePoint(s, pos), U'\U0001F600');
  EXPECT_EQ(pos, 8u);
}

TEST(AppendUtf8, RefusesWhatIsNoCharacter) {
  std::string out;
  AppendUtf8(out, 0xD800);
  AppendUtf8(out, 0x110000);
  // 0x7FF is the largest two-byte value, so it must pass through unchanged.
  AppendUtf8(out, 0x7FF);
  EXPECT_EQ(out, "\uFFFD\uFFFD\u07FF");
}

}  // namespace
}  // namespace text
