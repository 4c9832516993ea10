/*
 * Tests the tick-based calendar conversions and ISO texts of datetime.h. FromCivil and ToCivil are
 * checked at fixed points and on every day from year 1 to 9999. FormatIsoUtc and ParseIso are
 * checked against each other and against literal strings, and the minute and second report texts
 * against literal output. Tick zero is written 0001-01-01T00:00:00Z and seconds carry seven
 * fraction digits, so the last civil field counts tenths of a microsecond.
 */
#include "text/datetime.h"

#include <gtest/gtest.h>

namespace text {
namespace {

constexpr Ticks kMaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31T23:59:59.9999999

// Builds a tick count from civil fields; the last argument is the fraction of a second in ticks,
// so 1'200'000 is 0.12 s.
Ticks At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int fraction = 0) {
  return FromCivil({y, mo, d, h, mi, s, fraction});
}

TEST(Civil, KnownPoints) {
  // A default CivilTime maps to tick zero, which the formatting test below writes as
  // 0001-01-01T00:00:00Z.
  EXPECT_EQ(FromCivil({}), 0);
  EXPECT_EQ(At(1970, 1, 1), kUnixEpochTicks);
  EXPECT_EQ(At(9999, 12, 31, 23, 59, 59, 9'999'999), kMaxTicks);
  // With February 29 present, the two dates are two days apart.
  EXPECT_EQ(At(2000, 3, 1) - At(2000, 2, 28), 2 * kTicksPerDay);  // 2000 is a leap year
  EXPECT_EQ(At(1900, 3, 1) - At(1900, 2, 28), kTicksPerDay);      // 1900 is not
  EXPECT_EQ(ToCivil(kMaxTicks), (CivilTime{9999, 12, 31, 23, 59, 59, 9'999'999}));
}

TEST(Civil, RoundTripsEveryDayOfTheRange) {
  // Starts one day before tick zero so that the first day, 0001-01-01 at tick 0, also passes the
  // one-day step check.
  Ticks previous = -kTicksPerDay;
  for (int y = 1; y <= 9999; ++y) {
    for (int m = 1; m <= 12; ++m) {
      static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      // The Gregorian rule is computed here apart from the code under test: 2000 is leap, 1900 is
      // not.
      bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
      int days = m == 2 && leap ? 29 : kDays[m - 1];
      for (int d = 1; d <= days; ++d) {
        CivilTime c{y, m, d, 13, 7, 9, 42};
        Ticks t = FromCivil(c);
        ASSERT_EQ(ToCivil(t), c) << y << "-" << m << "-" << d;
        // The time of day alone: 13:07:09 is (13·60+7)·60+9 = 47229 seconds, plus 42 ticks of
        // fraction.
        ASSERT_EQ(t - FromCivil({y, m, d}), ((13 * 60 + 7) * 60 + 9) * kTicksPerSecond + 42);
        // Consecutive midnights must be exactly one day apart, which catches gaps or overlaps at
        // month and year boundaries.
        ASSERT_EQ(FromCivil({y, m, d}) - previous, kTicksPerDay) << y << "-" << m << "-" << d;
        previous = FromCivil({y, m, d});
      }
    }
  }
}

TEST(FormatIsoUtc, FractionOnlyWhenNotZeroWithTrailingZerosCut) {
  // Seven fraction digits are written with trailing zeros cut: 1'200'000 ticks is 1200000, shown
  // as .12; a fraction of 1 keeps its leading zeros as .0000001.
  const std::pair<Ticks, const char*> cases[] = {
      {At(2026, 12, 14, 2, 27, 5), "2026-12-14T02:27:05Z"},
      {At(2026, 12, 14, 2, 27, 5, 1'200'000), "2026-12-14T02:27:05.12Z"},
      {At(2026, 12, 14, 2, 27, 5, 1), "2026-12-14T02:27:05.0000001Z"},
      {At(2026, 12, 14, 2, 27, 5, 5'000'000), "2026-12-14T02:27:05.5Z"},
      {0, "0001-01-01T00:00:00Z"},
      {kMaxTicks, "9999-12-31T23:59:59.9999999Z"},
  };
  for (const auto& [ticks, text] : cases) EXPECT_EQ(FormatIsoUtc(ticks), text);
}

TEST(ParseIso, ReadsWhatIsWrittenBack) {
  const Ticks points[] = {0, kMaxTicks, At(2026, 12, 14, 2, 27, 5), At(2026, 12, 14, 2, 27, 5, 1'200'000),
                          At(2024, 2, 29, 23, 59, 59, 1)};
  // A round trip through text must give back the same tick count, fractions included.
  for (Ticks t : points) EXPECT_EQ(ParseIso(FormatIsoUtc(t)), t) << FormatIsoUtc(t);
}

TEST(ParseIso, OffsetsAndBareTimesBecomeUtc) {
  // An offset is subtracted to reach UTC: 11:27:05+09:00 is 02:27:05Z, and 08:30+09:30 on January
  // 1 falls back to 23:00 on December 31. Text with neither Z nor an offset is read as UTC.
  const std::pair<const char*, Ticks> cases[] = {
      {"2026-12-14T11:27:05+09:00", At(2026, 12, 14, 2, 27, 5)},
      {"2026-12-13T21:27:05-05:00", At(2026, 12, 14, 2, 27, 5)},
      {"2026-12-14T02:27:05+00:00", At(2026, 12, 14, 2, 27, 5)},
      {"2026-12-14T02:27:05", At(2026, 12, 14, 2, 27, 5)},
      {"2026-12-14T02:27:05.1234567Z", At(2026, 12, 14, 2, 27, 5, 1'234'567)},
      {"2026-12-14T02:27:05.5", At(2026, 12, 14, 2, 27, 5, 5'000'000)},
      {"2027-01-01T08:30:00.25+09:30", At(2026, 12, 31, 23, 0, 0, 2'500'000)},
  };
  for (const auto& [text, ticks] : cases) EXPECT_EQ(ParseIso(text), ticks) << text;
}

TEST(ParseIso, RejectsAnythingElse) {
  // Only the exact form is accepted: upper-case T and Z, offsets with a colon, one to seven
  // fraction digits, no surrounding blanks, real calendar dates and times, and results inside the
  // tick range.
  const char* bad[] = {
      "",
      "2026-12-14",
      "2026-12-14T02:27",
      "2026-12-14 02:27:05Z",
      "2026-12-14t02:27:05Z",
      "2026-12-14T02:27:05z",
      "20261214T022705Z",
      "2026-12-14T02:27:05.Z",
      "2026-12-14T02:27:05.12345678Z",
      "2026-12-14T02:27:05+0900",
      "2026-12-14T02:27:05+09",
      "2026-12-14T02:27:05+15:00",
      "2026-12-14T02:27:05+09:60",
      "2026-12-14T02:27:05Z ",
      " 2026-12-14T02:27:05Z",
      "2026-12-14T02:27:05ZZ",
      "2026-13-01T00:00:00Z",
      "2026-00-01T00:00:00Z",
      "2026-02-29T00:00:00Z",
      "2026-04-31T00:00:00Z",
      "2026-12-14T24:00:00Z",
      "2026-12-14T23:60:00Z",
      "2026-12-14T23:59:60Z",
      "0000-01-01T00:00:00Z",
      "+2026-12-14T02:27:05Z",
      "0001-01-01T00:00:00+01:00",  // before the first representable instant
      "9999-12-31T23:00:00-01:00",  // after the last
  };
  for (const char* text : bad) EXPECT_EQ(ParseIso(text), std::nullopt) << text;
}

TEST(MinuteText, FormatsToTheMinute) {
  // A fraction of almost a full second shows that the texts cut rather than round:
  // 14:05:59.9999999 stays at minute 14:05.
  Ticks t = FromCivil({2025, 3, 1, 14, 5, 59, 9'999'999});
  EXPECT_EQ(MinuteText(t), "2025-03-01 14:05");
  EXPECT_EQ(SecondText(t), "2025-03-01 14:05:59");
  EXPECT_EQ(MinuteStamp(t), "20250301_1405");
  // Years below 1000 are padded to four digits in both forms.
  Ticks early = FromCivil({987, 12, 31, 0, 0, 0, 0});
  EXPECT_EQ(MinuteText(early), "0987-12-31 00:00");
  EXPECT_EQ(MinuteStamp(early), "09871231_0000");
}

}  // namespace
}  // namespace text
