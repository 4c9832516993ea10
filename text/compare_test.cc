#include "text/compare.h"

#include <gtest/gtest.h>

#include <map>

namespace text {
namespace {

TEST(EqualsIgnoreCase, PerUtf16UnitWithSimpleUpperCase) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"abc", "ABC", true},
      {"ＡＢＣ", "ａｂｃ", true},        // full-width letters
      {"ＡＢＣ", "ABC", false},          // but not their ASCII twins
      {"Straße", "STRASSE", false},      // no full case folding
      {"Straße", "STRAßE", true},
      {"Ωμέγα", "ΩΜΈΓΑ", true},
      {"привет", "ПРИВЕТ", true},
      {"図面A", "図面a", true},
      {"ｱｲｳ", "アイウ", false},          // half-width kana are other characters
      {"\U00010428", "\U00010400", false},  // beyond the BMP units are compared as they are
      {"\U0001F600", "\U0001F600", true},
      {"", "", true},
      {"a", "", false},
      {"ab", "a", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(CompareIgnoreCase(c.a, c.b) == 0, c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(CaseKeyOf(c.a) == CaseKeyOf(c.b), c.equal) << c.a << " / " << c.b;
  }
}

TEST(CaseKeyOf, KeysOrderAsTheirTextsCompare) {
  const char* texts[] = {"apple", "BANANA", "a", "ab", "_", "\U0001F600", "\uFF21", "Layout1", "LAYOUT1", "図面A", ""};
  for (const char* a : texts) {
    for (const char* b : texts) {
      EXPECT_EQ(CaseKeyOf(a) < CaseKeyOf(b), CompareIgnoreCase(a, b) < 0) << a << " / " << b;
    }
  }
}

TEST(CompareIgnoreCase, OrdersByUpperCasedUnits) {
  EXPECT_LT(CompareIgnoreCase("apple", "BANANA"), 0);
  EXPECT_GT(CompareIgnoreCase("BANANA", "apple"), 0);
  EXPECT_LT(CompareIgnoreCase("a", "ab"), 0);
  // '_' (U+005F) sorts after the upper-case letters, which is where 'a' lands.
  EXPECT_LT(CompareIgnoreCase("a", "_"), 0);
  // A BMP unit above the surrogates sorts after a pair (unit order, not code point order).
  EXPECT_LT(CompareIgnoreCase("\U0001F600", "\uFF21"), 0);
  EXPECT_EQ(CompareIgnoreCase("Layout1", "LAYOUT1"), 0);
}

TEST(LessIgnoreCase, MakesCaseInsensitiveKeys) {
  std::map<std::string, int, LessIgnoreCase> m;
  m["Plotter"] = 1;
  m["PLOTTER"] = 2;
  m["ｐｌｏｔ"] = 3;
  EXPECT_EQ(m.size(), 2u);
  EXPECT_EQ(m.at("plotter"), 2);
  EXPECT_EQ(m.at("ＰＬＯＴ"), 3);
}

TEST(ToUpperOrdinal, UpperCasesEachUnit) {
  EXPECT_EQ(ToUpperOrdinal("abc-ｘｙｚ-ß-é-図"), "ABC-ＸＹＺ-ß-É-図");
  EXPECT_EQ(ToUpperOrdinal("\U0001F600a"), "\U0001F600A");
}

TEST(ToLowerOrdinal, LowerCasesEachUnit) {
  EXPECT_EQ(ToLowerOrdinal("ABC-ＸＹＺ-É-ΩMEGA-Я-図"), "abc-ｘｙｚ-é-ωmega-я-図");
  // Letters outside the basic plane are two units, each left as it is.
  EXPECT_EQ(ToLowerOrdinal("\U00010400A"), "\U00010400a");
}

}  // namespace
}  // namespace text
