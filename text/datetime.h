#pragma once
// Points in time as 100 ns ticks since 0001-01-01T00:00:00 (proleptic
// Gregorian), the unit and range of the date-times the records carry.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace text {

using Ticks = std::int64_t;
inline constexpr Ticks kTicksPerSecond = 10'000'000;
inline constexpr Ticks kTicksPerDay = 86'400 * kTicksPerSecond;
// 1970-01-01T00:00:00 in ticks.
inline constexpr Ticks kUnixEpochTicks = 621'355'968'000'000'000;
// 1601-01-01T00:00:00 in ticks: where Windows file times count from.
inline constexpr Ticks kWindowsEpochTicks = 504'911'232'000'000'000;

struct CivilTime {
  int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int fraction = 0;  // in ticks, 0 to 9,999,999
  bool operator==(const CivilTime&) const = default;
};

CivilTime ToCivil(Ticks ticks);
Ticks FromCivil(const CivilTime& civil);

// 2026-12-14T02:27:05.12Z; the fraction only when not zero, trailing zeros cut.
std::string FormatIsoUtc(Ticks utc);
// A wall-clock time to the minute for reports: "2025-03-01 14:05".
std::string MinuteText(Ticks local);
// To the second: "2025-03-01 14:05:09".
std::string SecondText(Ticks local);
// The same for file names: "20250301_1405".
std::string MinuteStamp(Ticks local);
// ISO 8601 extended form; a trailing "Z" or offset is turned into UTC, a bare
// time is taken as UTC. Nothing when the text is not such a date-time.
std::optional<Ticks> ParseIso(std::string_view text);

}  // namespace text
