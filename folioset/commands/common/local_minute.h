#pragma once
// Local wall-clock times as the reports and file names of the read-only
// commands show them, to the minute.
#include <string>

#include "text/datetime.h"

namespace folioset::Program {

// "2025-03-01 14:05"
std::string MinuteText(text::Ticks local);
// "20250301_1405", for file names.
std::string MinuteStamp(text::Ticks local);
// Now, in local time.
text::Ticks LocalNow();

}  // namespace folioset::Program
