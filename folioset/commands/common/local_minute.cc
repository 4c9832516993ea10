/*
 * Formats a local tick count to the minute, with separators for reports and compactly for file
 * names; LocalNow supplies the local time both take.
 */
#include "folioset/commands/common/local_minute.h"

#include <cstdio>

#include "platform/system.h"

namespace folioset::Program {

std::string MinuteText(text::Ticks local) {
  text::CivilTime c = text::ToCivil(local);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d", c.year, c.month, c.day, c.hour, c.minute);
  return buffer;
}

std::string MinuteStamp(text::Ticks local) {
  text::CivilTime c = text::ToCivil(local);
  char buffer[32];
  // Zero-padded fixed-width fields make these stamps sort in time order for four-digit years.
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d_%02d%02d", c.year, c.month, c.day, c.hour, c.minute);
  return buffer;
}

text::Ticks LocalNow() { return platform::ToLocalTime(platform::UtcNow()); }

}  // namespace folioset::Program
