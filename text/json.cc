/*
 * Parses JSON text into a JsonValue tree and implements the tree's construction, lookup and number
 * conversion. ParseJson makes a Reader that walks the input once by byte offset. Value dispatches
 * on the first byte to Object, Array, String, Literal or Number, and containers carry a depth that
 * Open checks against kMaxDepth. Every problem throws JsonError through FailAt, which turns the
 * offset into a zero-based line and byte column. Numbers are stored as their source text; only
 * AsInt32, AsInt64 and AsDouble convert them, each returning nothing when the text does not fit.
 */
#include "text/json.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

#include "text/utf.h"

namespace text {

namespace {

constexpr int kMaxDepth = 64;

// Allows one leading minus and then digits only, so texts with a point or an exponent, such as
// 60.0 or 6e1, are never read as integers even when their value is whole.
bool IsIntegerText(std::string_view s) {
  if (!s.empty() && s.front() == '-') s.remove_prefix(1);
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

template <typename T>
std::optional<T> ParseInteger(const JsonValue& v) {
  if (!v.IsNumber() || !IsIntegerText(v.NumberText())) return std::nullopt;
  const std::string& s = v.NumberText();
  T out{};
  // from_chars reports result_out_of_range for values outside T, which becomes nothing; -0 reads
  // as 0.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of one hexadecimal digit of either case, or -1 for any other byte.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A strict reader of one JSON value. Numbers keep the text they were written
// with and are never converted here, so a number beyond any machine type is
// still a valid document; only a reader that asks for its value can refuse it.
class Reader {
 public:
  // Keeps only a view of the input, so the text must outlive the Reader; ParseJson uses it within
  // one call.
  explicit Reader(std::string_view input) : in_(input) {}

  JsonValue Document() {
    SkipWhiteSpace();
    JsonValue root = Value(0);
    SkipWhiteSpace();
    // Any byte left after the value and its trailing white space is an error, a NUL or a
    // byte-order mark included.
    if (pos_ < in_.size()) Fail("unexpected " + Shown() + " after the value; only white space may follow it");
    return root;
  }

 private:
  bool AtEnd() const { return pos_ >= in_.size(); }
  bool At(char c) const { return pos_ < in_.size() && in_[pos_] == c; }
  bool AtDigit() const { return pos_ < in_.size() && IsDigit(in_[pos_]); }

  void SkipWhiteSpace() {
    while (pos_ < in_.size() && (in_[pos_] == ' ' || in_[pos_] == '\t' || in_[pos_] == '\n' || in_[pos_] == '\r'))
      ++pos_;
  }

  // What stands at the reading place, in words that are valid UTF-8 whatever
  // the input holds.
  std::string Shown() const {
    if (AtEnd()) return "end of input";
    unsigned char c = static_cast<unsigned char>(in_[pos_]);
    // Printable ASCII other than space is quoted; every other byte, space and UTF-8 lead bytes
    // included, is written as two hex digits, so the message holds only ASCII.
    if (c > 0x20 && c < 0x7F) return std::string("'") + char(c) + "'";
    static constexpr char kHex[] = "0123456789ABCDEF";
    return std::string("byte 0x") + kHex[c >> 4] + kHex[c & 0xF];
  }

  [[noreturn]] void Fail(const std::string& message) const { FailAt(message, pos_); }

  [[noreturn]] void FailAt(const std::string& message, std::size_t offset) const {
    std::string_view before = in_.substr(0, std::min(offset, in_.size()));
    long line = long(std::count(before.begin(), before.end(), '\n'));
    std::size_t lineStart = before.rfind('\n');
    lineStart = lineStart == std::string_view::npos ? 0 : lineStart + 1;
    throw JsonError("syntax error: " + message, line, long(before.size() - lineStart));
  }

  JsonValue Value(int depth) {
    if (AtEnd()) Fail("unexpected end of input; expected a value");
    switch (in_[pos_]) {
      // Depth counts open containers, so the outermost array or object is at depth 1.
      case '{': return Object(depth + 1);
      case '[': return Array(depth + 1);
      case '"': return JsonValue::String(String());
      case 't': Literal("true"); return JsonValue::Bool(true);
      case 'f': Literal("false"); return JsonValue::Bool(false);
      case 'n': Literal("null"); return JsonValue();
      default: break;
    }
    if (At('-') || AtDigit()) return JsonValue::Number(Number());
    // Fail never returns, so no value is needed after it.
    Fail("unexpected " + Shown() + "; expected a value");
  }

  void Open(int depth) {
    // Checked before stepping past the bracket, so the error offset points at the bracket that is
    // one too deep; for 65 nested arrays that is offset 64.
    if (depth > kMaxDepth)
      Fail("The maximum nesting depth of " + std::to_string(kMaxDepth) + " has been exceeded.");
    ++pos_;
    SkipWhiteSpace();
  }

  JsonValue Object(int depth) {
    Open(depth);
    JsonValue object = JsonValue::Object();
    if (At('}')) {
      ++pos_;
      return object;
    }
    for (;;) {
      // The first member, and every member after a comma, must begin with a quoted name; this
      // refuses {,} and a trailing comma before }.
      if (!At('"')) Fail("unexpected " + Shown() + "; expected a member name in double quotes");
      std::string name = String();
      SkipWhiteSpace();
      if (!At(':')) Fail("unexpected " + Shown() + "; expected ':' after the member name");
      ++pos_;
      SkipWhiteSpace();
      JsonValue value = Value(depth);
      // Append rather than Set, so a repeated name is kept as a separate member in reading order.
      object.Append(std::move(name), std::move(value));
      if (EndOfList('}')) return object;
    }
  }

  JsonValue Array(int depth) {
    Open(depth);
    JsonValue array = JsonValue::Array();
    if (At(']')) {
      ++pos_;
      return array;
    }
    for (;;) {
      // Each item gets the same depth; only Open of a nested container raises it.
      array.Push(Value(depth));
      if (EndOfList(']')) return array;
    }
  }

  // After an item: true at the closing bracket, false after a comma (which
  // must be followed by another item).
  bool EndOfList(char close) {
    SkipWhiteSpace();
    if (At(close)) {
      ++pos_;
      return true;
    }
    // Anything else, a second comma included, is an error at that byte.
    if (!At(',')) Fail("unexpected " + Shown() + "; expected ',' or '" + close + "'");
    ++pos_;
    SkipWhiteSpace();
    return false;
  }

  void Literal(std::string_view word) {
    for (char c : word) {
      // Fails at the first byte that differs, so for tru} the error points at the }.
      if (!At(c)) Fail("invalid literal; expected '" + std::string(word) + "'");
      ++pos_;
    }
  }

  std::string Number() {
    std::size_t start = pos_;
    if (At('-')) ++pos_;
    if (!AtDigit()) Fail("unexpected " + Shown() + " in a number; expected a digit");
    // A leading zero stands alone; in 01 the 1 is left for the caller, which then refuses it as an
    // unexpected byte.
    if (At('0')) {
      ++pos_;
    } else {
      while (AtDigit()) ++pos_;
    }
    if (At('.')) {
      ++pos_;
      // A point must be followed by a digit, which refuses 1. and 1.e5; a leading point never
      // reaches here, since Value needs a minus or a digit first.
      if (!AtDigit()) Fail("unexpected " + Shown() + " in a number; expected a digit after the point");
      while (AtDigit()) ++pos_;
    }
    if (At('e') || At('E')) {
      ++pos_;
      if (At('+') || At('-')) ++pos_;
      if (!AtDigit()) Fail("unexpected " + Shown() + " in a number; expected a digit of the exponent");
      while (AtDigit()) ++pos_;
    }
    // Returns the exact source text, so 1.50 or -0 keep their form.
    return std::string(in_.substr(start, pos_ - start));
  }

  std::string String() {
    ++pos_;  // the opening quote
    std::string out;
    for (;;) {
      if (AtEnd()) Fail("unexpected end of input in a string");
      unsigned char c = static_cast<unsigned char>(in_[pos_]);
      if (c == '"') {
        ++pos_;
        return out;
      }
      if (c == '\\') {
        Escape(out);
      } else if (c < 0x20) {
        // Raw bytes below 0x20 may not stand in a string; tab and line feed too must be escaped.
        Fail("control character " + Shown() + " in a string; it must be written as an escape");
      } else if (c < 0x80) {
        out += char(c);
        ++pos_;
      } else {
        std::size_t start = pos_;
        // Multi-byte sequences are decoded only to check them; the original bytes are what is
        // copied to the output.
        char32_t cp = NextCodePoint(in_, pos_);
        std::string_view bytes = in_.substr(start, pos_ - start);
        // U+FFFD from bytes other than its own three-byte encoding means the sequence was
        // malformed; pos_ is reset so that the error shows the sequence's first byte.
        if (cp == 0xFFFD && bytes != "\xEF\xBF\xBD") {
          pos_ = start;
          Fail("invalid UTF-8 " + Shown() + " in a string");
        }
        out += bytes;
      }
    }
  }

  void Escape(std::string& out) {
    ++pos_;  // the backslash
    if (AtEnd()) Fail("unexpected end of input in an escape");
    char e = in_[pos_];
    switch (e) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        ++pos_;
        char32_t unit = HexUnit();
        // A pair stands for one character; half of one alone is valid JSON
        // that no UTF-8 text can hold, so it reads as U+FFFD.
        if (unit >= 0xD800 && unit <= 0xDBFF && in_.substr(pos_, 2) == "\\u") {
          std::size_t second = pos_;
          pos_ += 2;
          char32_t low = HexUnit();
          if (low >= 0xDC00 && low <= 0xDFFF) {
            // Worked example: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            return;
          }
          pos_ = second;  // not the pair's second half: read on its own
        }
        AppendUtf8(out, unit);  // a lone half becomes U+FFFD
        return;
      }
      default: Fail("invalid escape " + Shown() + " after a backslash");
    }
    ++pos_;
  }

  char32_t HexUnit() {
    char32_t unit = 0;
    for (int i = 0; i < 4; ++i) {
      // Exactly four digits of either case; a missing or wrong byte fails at that byte.
      int digit = AtEnd() ? -1 : HexValue(in_[pos_]);
      if (digit < 0) Fail("unexpected " + Shown() + " in a \\u escape; expected a hexadecimal digit");
      unit = (unit << 4) | char32_t(digit);
      ++pos_;
    }
    return unit;
  }

  // Borrowed input; pos_ is the offset of the next unread byte and is the offset that errors
  // report.
  std::string_view in_;
  std::size_t pos_ = 0;
};

}  // namespace

JsonValue JsonValue::Bool(bool b) {
  JsonValue v;
  v.kind_ = b ? Kind::True : Kind::False;
  return v;
}

JsonValue JsonValue::String(std::string s) {
  JsonValue v;
  v.kind_ = Kind::String;
  v.text_ = std::move(s);
  return v;
}

JsonValue JsonValue::Number(std::string numberText) {
  JsonValue v;
  v.kind_ = Kind::Number;
  v.text_ = std::move(numberText);
  return v;
}

// Stores the decimal text, so an Int reads back through AsInt64 and is written unchanged.
JsonValue JsonValue::Int(std::int64_t i) { return Number(std::to_string(i)); }

JsonValue JsonValue::Array() {
  JsonValue v;
  v.kind_ = Kind::Array;
  return v;
}

JsonValue JsonValue::Object() {
  JsonValue v;
  v.kind_ = Kind::Object;
  return v;
}

std::optional<std::int32_t> JsonValue::AsInt32() const { return ParseInteger<std::int32_t>(*this); }

std::optional<std::int64_t> JsonValue::AsInt64() const { return ParseInteger<std::int64_t>(*this); }

std::optional<double> JsonValue::AsDouble() const {
  if (!IsNumber()) return std::nullopt;
  double out = 0;
  const char* begin = text_.data();
  const char* end = begin + text_.size();
  // from_chars takes no leading '+', and JSON has none; '-' it does take.
  auto [stop, ec] = std::from_chars(begin, end, out);
  // Values too large or too small for a double give result_out_of_range, so 1e400 and 1e-400 give
  // nothing, as does a parse that stops before the end.
  if (ec != std::errc() || stop != end) return std::nullopt;
  return out;
}

const JsonValue* JsonValue::Find(std::string_view name) const {
  // Scans from the back so that, with duplicate names, the last member is found.
  for (auto it = members_.rbegin(); it != members_.rend(); ++it)
    if (it->first == name) return &it->second;
  return nullptr;
}

JsonValue* JsonValue::Find(std::string_view name) {
  // Reuses the const search; the pointer it returns points into this non-const object.
  return const_cast<JsonValue*>(static_cast<const JsonValue*>(this)->Find(name));
}

void JsonValue::Set(std::string_view name, JsonValue v) {
  // With duplicates only the last one is replaced; earlier ones keep their values, as the
  // duplicate-name test shows.
  if (JsonValue* existing = Find(name)) {
    *existing = std::move(v);
  } else {
    members_.emplace_back(std::string(name), std::move(v));
  }
}

// Adds without looking for the name, which is how the reader keeps duplicates.
void JsonValue::Append(std::string name, JsonValue v) { members_.emplace_back(std::move(name), std::move(v)); }

bool JsonValue::Remove(std::string_view name) {
  // Returns whether anything was erased.
  return std::erase_if(members_, [&](const Member& m) { return m.first == name; }) > 0;
}

// The Reader is a temporary, so no parse state survives between calls.
JsonValue ParseJson(std::string_view utf8) { return Reader(utf8).Document(); }

}  // namespace text
