#pragma once
// A record as JSON text, written by the WriteJson overload declared in the
// record's own namespace (found by argument-dependent lookup).
#include <string>

#include "text/json_writer.h"

namespace text {

template <typename Record>
std::string RecordJson(const Record& record, bool indented) {
  JsonWriter out(indented);
  WriteJson(out, record);
  return out.Text();
}

// No white space between tokens, no line end. Throws std::domain_error for a
// number that is not finite.
template <typename Record>
std::string Json(const Record& record) {
  return RecordJson(record, /*indented=*/false);
}

// Two spaces per level, CRLF between lines, no line end after the root.
template <typename Record>
std::string JsonIndented(const Record& record) {
  return RecordJson(record, /*indented=*/true);
}

}  // namespace text
