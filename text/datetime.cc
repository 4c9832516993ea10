/*
 * Converts between 100 ns ticks and civil date-times, and formats or parses them as text. ToCivil
 * and FromCivil split ticks into whole days and the time within the day, converting the days with
 * the era-based arithmetic below. The formatters all go through ToCivil. ParseIso reads the fixed
 * fields, checks their ranges and applies the offset. It then bounds the result to the span from
 * 0001-01-01 to the last tick of 9999.
 */
#include "text/datetime.h"

#include <cstdio>

namespace text {

namespace {

// Days from 0001-01-01 of a proleptic Gregorian date, in 400-year eras
// starting in March so that the leap day ends the year.
constexpr std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // Counts the year from March, so January and February belong to the year before. For 0001-01-01,
  // y becomes 0, doy is (153*10+2)/5 = 306, doe is 306, and the result is 306 - 306 = 0.
  y -= m <= 2;
  std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  std::int64_t yoe = y - era * 400;
  std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 306;  // 0000-03-01 is day -306
}

void CivilFromDays(std::int64_t days, CivilTime& c) {
  days += 306;
  // Floor division by 146097, the number of days in 400 Gregorian years, so negative days fall
  // into the era before.
  std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  std::int64_t doe = days - era * 146097;
  // Removes the extra leap days of the era before dividing by 365, giving the year within the era,
  // from 0 to 399.
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;
  c.day = int(doy - (153 * mp + 2) / 5 + 1);
  c.month = int(mp < 10 ? mp + 3 : mp - 9);
  c.year = int(yoe + era * 400 + (c.month <= 2));
}

// Rounds towards negative infinity: FloorDiv(-7, 2) is -3 - 1 = -4.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// The last tick of 9999-12-31, the upper bound that ParseIso accepts.
constexpr Ticks kMaxTicks = DaysFromCivil(10000, 1, 1) * kTicksPerDay - 1;

// Reads exactly `count` digits at `pos`.
bool Digits(std::string_view s, std::size_t& pos, int count, int& out) {
  if (pos + count > s.size()) return false;
  out = 0;
  for (int i = 0; i < count; ++i) {
    char c = s[pos + i];
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  pos += count;
  return true;
}

bool Expect(std::string_view s, std::size_t& pos, char c) {
  if (pos >= s.size() || s[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

CivilTime ToCivil(Ticks ticks) {
  CivilTime c;
  // Floor division keeps inDay between 0 and one day less a tick, so tick -1 becomes the last tick
  // of the day before 0001-01-01.
  std::int64_t days = FloorDiv(ticks, kTicksPerDay);
  Ticks inDay = ticks - days * kTicksPerDay;
  CivilFromDays(days, c);
  std::int64_t seconds = inDay / kTicksPerSecond;
  c.fraction = int(inDay % kTicksPerSecond);
  c.hour = int(seconds / 3600);
  c.minute = int(seconds / 60 % 60);
  c.second = int(seconds % 60);
  return c;
}

Ticks FromCivil(const CivilTime& c) {
  std::int64_t seconds = std::int64_t(c.hour) * 3600 + c.minute * 60 + c.second;
  return DaysFromCivil(c.year, c.month, c.day) * kTicksPerDay + seconds * kTicksPerSecond + c.fraction;
}

std::string FormatIsoUtc(Ticks utc) {
  CivilTime c = ToCivil(utc);
  char buf[48];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", c.year, c.month, c.day, c.hour,
                        c.minute, c.second);
  std::string out(buf, std::size_t(n));
  if (c.fraction != 0) {
    std::snprintf(buf, sizeof buf, ".%07d", c.fraction);
    std::string fraction(buf);
    // The fraction is not zero, so a nonzero digit is found and the dot stays: 1,200,000 ticks
    // gives ".1200000", then ".12".
    fraction.erase(fraction.find_last_not_of('0') + 1);
    out += fraction;
  }
  out += 'Z';
  return out;
}

std::optional<Ticks> ParseIso(std::string_view s) {
  CivilTime c;
  std::size_t pos = 0;
  if (!(Digits(s, pos, 4, c.year) && Expect(s, pos, '-') && Digits(s, pos, 2, c.month) && Expect(s, pos, '-') &&
        Digits(s, pos, 2, c.day) && Expect(s, pos, 'T') && Digits(s, pos, 2, c.hour) && Expect(s, pos, ':') &&
        Digits(s, pos, 2, c.minute) && Expect(s, pos, ':') && Digits(s, pos, 2, c.second)))
    return std::nullopt;
  // The month is checked before DaysInMonth is called, since that function indexes its table by
  // month.
  if (c.year < 1 || c.month < 1 || c.month > 12 || c.day < 1 || c.day > DaysInMonth(c.year, c.month) ||
      c.hour > 23 || c.minute > 59 || c.second > 59)
    return std::nullopt;

  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    int digits = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      if (++digits > 7) return std::nullopt;
      c.fraction = c.fraction * 10 + (s[pos++] - '0');
    }
    if (digits == 0) return std::nullopt;
    // Pads to seven digits: ".5" reads as 5 and becomes 5,000,000 ticks.
    for (; digits < 7; ++digits) c.fraction *= 10;
  }

  Ticks offset = 0;
  if (pos < s.size() && s[pos] == 'Z') {
    ++pos;
  } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
    bool east = s[pos++] == '+';
    int hours = 0, minutes = 0;
    if (!(Digits(s, pos, 2, hours) && Expect(s, pos, ':') && Digits(s, pos, 2, minutes))) return std::nullopt;
    if (minutes > 59 || hours * 60 + minutes > 14 * 60) return std::nullopt;
    // Offsets up to 14:00 are accepted. An east offset is subtracted, so 2025-03-01T09:00:00+09:00
    // becomes 00:00:00Z.
    offset = (std::int64_t(hours) * 60 + minutes) * 60 * kTicksPerSecond;
    if (!east) offset = -offset;
  }
  if (pos != s.size()) return std::nullopt;

  Ticks utc = FromCivil(c) - offset;
  // The bound applies after the offset, so 0001-01-01T00:00:00+01:00 falls before tick 0 and is
  // refused.
  if (utc < 0 || utc > kMaxTicks) return std::nullopt;
  return utc;
}

std::string MinuteText(Ticks local) {
  CivilTime c = ToCivil(local);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d", c.year, c.month, c.day, c.hour, c.minute);
  return buffer;
}

std::string SecondText(Ticks local) {
  CivilTime c = ToCivil(local);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
                c.second);
  return buffer;
}

std::string MinuteStamp(Ticks local) {
  CivilTime c = ToCivil(local);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d_%02d%02d", c.year, c.month, c.day, c.hour, c.minute);
  return buffer;
}

}  // namespace text
