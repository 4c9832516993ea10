#pragma once
// A printer document accepted by the collection, still where the printer put it.
#include <string>

#include "text/datetime.h"

namespace sheetgrab {

struct CapturedFile {
  std::string Path;
  int Arrival = 0;  // 0 for the first document accepted by one collection
  text::Ticks LastWriteUtc = 0;  // as read when it was accepted

  bool operator==(const CapturedFile&) const = default;
};

}  // namespace sheetgrab
