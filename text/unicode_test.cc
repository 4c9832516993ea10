/*
 * Checks each property lookup against chosen code points, including close neighbours of matching
 * characters and values past the last code point, so that table edges and gaps are exercised.
 */
#include "text/unicode.h"

#include <gtest/gtest.h>

namespace text {
namespace {

// Superscript, circled and ideographic numerals are not category Nd, so they give -1. The
// characters '/' and ':' sit on either side of the ASCII digits, and 0x110000 lies beyond every
// table.
TEST(DecimalDigitValue, DigitsOfEveryScriptButOnlyNd) {
  const std::pair<char32_t, int> cases[] = {
      {U'0', 0},      {U'7', 7},      {U'9', 9},  {U'０', 0},  {U'９', 9},      {U'०', 0},
      {U'७', 7},      {U'٣', 3},      {U'a', -1}, {U'²', -1}, {U'①', -1},     {U'七', -1},
      {U'/', -1},     {U':', -1},     {0x1D7CE, 0}, {0x1D7FF, 9}, {0x110000, -1},
  };
  for (const auto& [cp, value] : cases) EXPECT_EQ(DecimalDigitValue(cp), value) << std::hex << unsigned(cp);
}

// Surrogates and private-use code points count as assigned, while noncharacters do not; 0x4E00,
// 0x9FFF, 0xAC00 and 0xD7A3 test the ends of large blocks.
TEST(IsUnassigned, FromTheCharacterDatabase) {
  const std::pair<char32_t, bool> cases[] = {
      {0x0378, true},  {0x3042, false}, {U'A', false},  {0x0000, false}, {0xE000, false},
      {0xD800, false}, {0xFFFE, true},  {0xFFFF, true}, {0xFDD0, true},  {0x4E00, false},
      {0x9FFF, false}, {0xAC00, false}, {0xD7A3, false}, {0x1F600, false}, {0x10FFFD, false},
      {0x10FFFF, true}, {0xE0000, true},
  };
  for (const auto& [cp, unassigned] : cases) EXPECT_EQ(IsUnassigned(cp), unassigned) << std::hex << unsigned(cp);
}

// ß keeps its form because its upper case is two letters, which no simple mapping can hold; ÿ and
// Ÿ lie in different blocks.
TEST(SimpleUpper, SingleCharacterMappingsOnly) {
  const std::pair<char32_t, char32_t> cases[] = {
      {U'a', U'A'}, {U'A', U'A'}, {U'ｚ', U'Ｚ'}, {U'é', U'É'}, {U'ß', U'ß'},  {U'ω', U'Ω'},
      {U'я', U'Я'}, {U'ÿ', U'Ÿ'}, {U'あ', U'あ'}, {U'1', U'1'}, {0x10428, 0x10400},
  };
  for (const auto& [cp, upper] : cases) EXPECT_EQ(SimpleUpper(cp), upper) << std::hex << unsigned(cp);
}

TEST(SimpleLower, SingleCharacterMappingsOnly) {
  const std::pair<char32_t, char32_t> cases[] = {
      {U'A', U'a'}, {U'a', U'a'}, {U'Ｚ', U'ｚ'}, {U'É', U'é'}, {U'Ω', U'ω'},
      {U'Я', U'я'}, {U'Ÿ', U'ÿ'}, {U'あ', U'あ'}, {U'İ', U'i'}, {0x10400, 0x10428},
  };
  for (const auto& [cp, lower] : cases) EXPECT_EQ(SimpleLower(cp), lower) << std::hex << unsigned(cp);
}

TEST(IsWhiteSpace, SpaceSeparatorsAndControls) {
  for (char32_t cp : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029,
                      0x202F, 0x205F, 0x3000})
    EXPECT_TRUE(IsWhiteSpace(cp)) << std::hex << unsigned(cp);
  for (char32_t cp : {0x00, 0x08, 0x0E, 0x1F, 0x41, 0x200B, 0xFEFF, 0x3001})
    EXPECT_FALSE(IsWhiteSpace(cp)) << std::hex << unsigned(cp);
}

}  // namespace
}  // namespace text
