#pragma once
// A JSON document tree that keeps member order and the text of numbers as
// stored, read strictly: no comments, no trailing commas, nesting at most 64.
// The same type serves as the read-only tree (const) and the editable tree.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace text {

class JsonError : public std::runtime_error {
 public:
  // `line` is zero-based; `bytePositionInLine` counts bytes from the line start.
  JsonError(const std::string& message, long line, long bytePositionInLine)
      : std::runtime_error(message), line_(line), byte_(bytePositionInLine) {}
  long Line() const { return line_; }
  long BytePositionInLine() const { return byte_; }

 private:
  long line_, byte_;
};

class JsonValue {
 public:
  enum class Kind { Null, False, True, Number, String, Array, Object };
  using Member = std::pair<std::string, JsonValue>;

  JsonValue() = default;  // null
  static JsonValue Bool(bool b);
  static JsonValue String(std::string s);
  static JsonValue Number(std::string numberText);  // the text as it is to be written
  static JsonValue Int(std::int64_t v);
  static JsonValue Array();
  static JsonValue Object();

  Kind GetKind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::Null; }
  bool IsBool() const { return kind_ == Kind::False || kind_ == Kind::True; }
  bool IsNumber() const { return kind_ == Kind::Number; }
  bool IsString() const { return kind_ == Kind::String; }
  bool IsArray() const { return kind_ == Kind::Array; }
  bool IsObject() const { return kind_ == Kind::Object; }

  bool AsBool() const { return kind_ == Kind::True; }
  const std::string& AsString() const { return text_; }   // String's text, Number's digits
  const std::string& NumberText() const { return text_; }
  // The number as a 32-bit integer, when it is written without fraction or
  // exponent and fits.
  std::optional<std::int32_t> AsInt32() const;
  std::optional<std::int64_t> AsInt64() const;
  // Nothing when the number lies beyond the range of a double (or so near
  // zero that it would round to it).
  std::optional<double> AsDouble() const;

  // Arrays.
  const std::vector<JsonValue>& Items() const { return items_; }
  std::vector<JsonValue>& Items() { return items_; }
  void Push(JsonValue v) { items_.push_back(std::move(v)); }

  // Objects: members in stored order; names compared exactly. A name that
  // occurs twice when read is kept twice, so readers that must refuse
  // duplicates can see them; Find gives the last one, which is what counts.
  const std::vector<Member>& Members() const { return members_; }
  const JsonValue* Find(std::string_view name) const;
  JsonValue* Find(std::string_view name);
  // Replaces the value that Find gives in place, or appends the member at the end.
  void Set(std::string_view name, JsonValue v);
  void Append(std::string name, JsonValue v);
  bool Remove(std::string_view name);  // every member of that name

  bool operator==(const JsonValue&) const = default;

 private:
  Kind kind_ = Kind::Null;
  std::string text_;
  std::vector<JsonValue> items_;
  std::vector<Member> members_;
};

// Exactly one value with optional white space (space, tab, line feed, carriage
// return) around it: a byte-order mark or a NUL is not white space, so a file
// format that allows a mark strips it first. Numbers are kept as text however
// large; half a surrogate pair escaped alone reads as U+FFFD. Throws JsonError
// carrying the reader's message and where it stopped.
JsonValue ParseJson(std::string_view utf8);

}  // namespace text
