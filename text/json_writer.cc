/*
 * Writes JSON text. EscapeJsonString and FormatJsonDouble produce the string and number forms, and
 * JsonWriter appends values to out_ through chained calls. The writer tracks depth_, whether the
 * current container has had an item (first_) and whether a Key was just written (afterKey_).
 * BeforeValue uses these to place commas and, when indented_, a CRLF and two spaces per level.
 * Callers must pair each Begin with its End and put one Key before every value in an object; Value
 * replays a JsonValue tree through the same calls.
 */
#include "text/json_writer.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

#include "text/unicode.h"
#include "text/utf.h"

namespace text {

namespace {

void AppendUnicodeEscape(std::string& out, char32_t unit) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

bool IsSpaceOtherThanBlank(char32_t cp) {
  return cp == 0x00A0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

// Characters that a reader might drop, fold or misread are written as escapes.
bool NeedsUnicodeEscape(char32_t cp) {
  // C0 controls, DEL and the C1 controls, no-break and wide spaces, the line and paragraph
  // separators, U+FEFF, private-use characters of the basic plane, and unassigned code points.
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || IsSpaceOtherThanBlank(cp) || cp == 0x2028 ||
         cp == 0x2029 || cp == 0xFEFF || (cp >= 0xE000 && cp <= 0xF8FF) || IsUnassigned(cp);
}

}  // namespace

std::string EscapeJsonString(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    char32_t cp = NextCodePoint(utf8, pos);
    // The continue statements go on to the next code point of the for loop; NextCodePoint has
    // already moved pos past this one.
    switch (cp) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\b': out += "\\b"; continue;
      case '\t': out += "\\t"; continue;
      case '\n': out += "\\n"; continue;
      case '\f': out += "\\f"; continue;
      case '\r': out += "\\r"; continue;
      default: break;
    }
    if (cp > 0xFFFF) {
      char32_t v = cp - 0x10000;
      AppendUnicodeEscape(out, 0xD800 + (v >> 10));
      AppendUnicodeEscape(out, 0xDC00 + (v & 0x3FF));
    } else if (NeedsUnicodeEscape(cp)) {
      AppendUnicodeEscape(out, cp);
    } else {
      AppendUtf8(out, cp);  // a malformed sequence comes out as U+FFFD
    }
  }
  return out;
}

std::string FormatJsonDouble(double value) {
  if (!std::isfinite(value)) throw std::domain_error("A number that is not finite cannot be written as JSON.");
  // Zero is handled first because it needs no layout; the sign of -0 is kept.
  if (value == 0) return std::signbit(value) ? "-0" : "0";

  // Shortest round-trip digits, then laid out in our own fixed or exponent form.
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  if (ec != std::errc()) throw std::domain_error("The number could not be formatted.");
  std::string_view sci(buf, std::size_t(end - buf));
  std::size_t e = sci.find('e');
  std::string_view mantissa = sci.substr(0, e);
  int exponent = 0;
  // The exponent text looks like +03 or -05; integer from_chars takes no '+', so it is skipped.
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+'), sci.data() + sci.size(), exponent);

  std::string out;
  if (mantissa.front() == '-') {
    out += '-';
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (char c : mantissa)
    if (c != '.') digits += c;

  double magnitude = std::fabs(value);
  // Very large or very small magnitudes use exponent form with at least two exponent digits:
  // 1.5e20 gives 1.5E+20, and 0.00001 gives 1E-05.
  if (magnitude >= 1e15 || magnitude < 1e-4) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += exponent < 0 ? "E-" : "E+";
    std::string expDigits = std::to_string(std::abs(exponent));
    if (expDigits.size() < 2) out += '0';
    out += expDigits;
  } else if (exponent < 0) {
    // Fixed form below 1: 0.00125 is 1.25e-03, with digits 125, so 0. is followed by two zeros and
    // then 125.
    out += "0.";
    out.append(std::size_t(-exponent - 1), '0');
    out += digits;
  } else {
    // Fixed form from 1 up: exponent 3 gives 4 whole digits, so 1.5e+03 becomes 1500 and
    // 1.2345e+03 becomes 1234.5.
    std::size_t whole = std::size_t(exponent) + 1;
    if (digits.size() <= whole) {
      out += digits;
      out.append(whole - digits.size(), '0');
    } else {
      out.append(digits, 0, whole);
      out += '.';
      out.append(digits, whole);
    }
  }
  return out;
}

void JsonWriter::NewLine() {
  if (!indented_) return;
  out_ += "\r\n";
  out_.append(std::size_t(depth_) * 2, ' ');
}

void JsonWriter::BeforeValue() {
  // A value right after its key goes on the same line, with no comma.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  // At top level nothing is placed before a value; inside a container every item but the first
  // gets a comma, then a new line when indented.
  if (depth_ > 0) {
    if (!first_) out_ += ',';
    NewLine();
  }
  first_ = false;
}

JsonWriter& JsonWriter::BeginObject() {
  BeforeValue();
  out_ += '{';
  ++depth_;
  first_ = true;
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  // Depth drops first so that the closing brace is indented to the parent's level; setting first_
  // to false then marks the container as an item already written in the parent.
  --depth_;
  if (!first_) NewLine();  // an empty object stays "{}" on its line
  out_ += '}';
  first_ = false;
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  BeforeValue();
  out_ += '[';
  ++depth_;
  first_ = true;
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  --depth_;
  if (!first_) NewLine();
  out_ += ']';
  first_ = false;
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view name) {
  BeforeValue();
  out_ += '"';
  out_ += EscapeJsonString(name);
  out_ += indented_ ? "\": " : "\":";
  // Tells the next value call to skip the comma and the new line.
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::Null() {
  BeforeValue();
  out_ += "null";
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view utf8) {
  BeforeValue();
  out_ += '"';
  out_ += EscapeJsonString(utf8);
  out_ += '"';
  return *this;
}

JsonWriter& JsonWriter::OptString(const std::string* utf8) { return utf8 ? String(*utf8) : Null(); }

JsonWriter& JsonWriter::Int(std::int64_t v) {
  BeforeValue();
  out_ += std::to_string(v);
  return *this;
}

JsonWriter& JsonWriter::Double(double v) {
  std::string text = FormatJsonDouble(v);  // may throw: nothing written then
  // Because formatting came first, a thrown error leaves the comma and key state unchanged as
  // well.
  BeforeValue();
  out_ += text;
  return *this;
}

JsonWriter& JsonWriter::Bool(bool v) {
  BeforeValue();
  out_ += v ? "true" : "false";
  return *this;
}

// Written as an ISO string in UTC, such as 2026-12-14T02:27:05Z.
JsonWriter& JsonWriter::DateTime(Ticks utc) { return String(FormatIsoUtc(utc)); }

JsonWriter& JsonWriter::Value(const JsonValue& v) {
  switch (v.GetKind()) {
    case JsonValue::Kind::Null: return Null();
    case JsonValue::Kind::False: return Bool(false);
    case JsonValue::Kind::True: return Bool(true);
    case JsonValue::Kind::Number:
      BeforeValue();
      // Number text is copied verbatim, so a parsed 1.50 or 1e400 is written back unchanged.
      out_ += v.NumberText();
      return *this;
    case JsonValue::Kind::String: return String(v.AsString());
    case JsonValue::Kind::Array:
      BeginArray();
      for (const JsonValue& item : v.Items()) Value(item);
      return EndArray();
    case JsonValue::Kind::Object:
      BeginObject();
      // Members are written in stored order, duplicate names included.
      for (const auto& [name, value] : v.Members()) Key(name).Value(value);
      return EndObject();
  }
  // Reached only for a Kind value outside the enumerators.
  return *this;
}

}  // namespace text
