#pragma once
// The one JSON writer of both programs: compact, or indented by two spaces with
// CRLF between lines, always with the relaxed escaping.
#include <cstdint>
#include <string>
#include <string_view>

#include "text/datetime.h"
#include "text/json.h"

namespace text {

// The relaxed escaping of strings, without the quotation marks around them.
std::string EscapeJsonString(std::string_view utf8);
// Shortest text that reads back as `value`; "E+15"/"E-05" exponents outside
// [1e-4, 1e15); throws std::domain_error for a value that is not finite.
std::string FormatJsonDouble(double value);

class JsonWriter {
 public:
  explicit JsonWriter(bool indented = false) : indented_(indented) {}

  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& Key(std::string_view name);

  JsonWriter& Null();
  JsonWriter& String(std::string_view utf8);
  JsonWriter& OptString(const std::string* utf8);  // null when absent
  JsonWriter& Int(std::int64_t v);
  JsonWriter& Double(double v);
  JsonWriter& Bool(bool v);
  JsonWriter& DateTime(Ticks utc);
  // A tree written again: member order and number text kept, strings re-escaped.
  JsonWriter& Value(const JsonValue& v);

  const std::string& Text() const { return out_; }

 private:
  void BeforeValue();
  void NewLine();
  std::string out_;
  bool indented_;
  int depth_ = 0;
  bool first_ = true;     // nothing written yet in the current container
  bool afterKey_ = false;
};

}  // namespace text
