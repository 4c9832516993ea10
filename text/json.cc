#include "text/json.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <iterator>
#include <nlohmann/json.hpp>

#include "text/utf.h"

namespace text {

namespace {

constexpr int kMaxDepth = 64;

bool IsIntegerText(std::string_view s) {
  if (!s.empty() && s.front() == '-') s.remove_prefix(1);
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

template <typename T>
std::optional<T> ParseInteger(const JsonValue& v) {
  if (!v.IsNumber() || !IsIntegerText(v.NumberText())) return std::nullopt;
  const std::string& s = v.NumberText();
  T out{};
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return out;
}

// Input iterator that lets the reader see how far the parser has read, so the
// text of integers and the place of our own errors come from the input itself.
struct TrackedInput {
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  const char* at;
  const char** reached;

  reference operator*() const { return *at; }
  TrackedInput& operator++() {
    *reached = ++at;
    return *this;
  }
  TrackedInput operator++(int) {
    TrackedInput before = *this;
    ++*this;
    return before;
  }
  bool operator==(const TrackedInput& other) const { return at == other.at; }
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class TreeBuilder {
 public:
  using Json = nlohmann::json;

  TreeBuilder(std::string_view input, const char** reached) : input_(input), reached_(reached) {}

  bool null() { return Add(JsonValue()); }
  bool boolean(bool b) { return Add(JsonValue::Bool(b)); }
  bool number_integer(Json::number_integer_t) { return Add(JsonValue::Number(IntegerTextJustRead())); }
  bool number_unsigned(Json::number_unsigned_t) { return Add(JsonValue::Number(IntegerTextJustRead())); }
  bool number_float(Json::number_float_t, const std::string& raw) { return Add(JsonValue::Number(raw)); }
  bool string(std::string& s) { return Add(JsonValue::String(std::move(s))); }
  bool binary(Json::binary_t&) { return false; }  // never produced by the text reader
  bool start_object(std::size_t) { return Open(JsonValue::Object()); }
  bool start_array(std::size_t) { return Open(JsonValue::Array()); }
  bool key(std::string& name) {
    keys_.back() = std::move(name);
    return true;
  }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t bytesRead, const std::string&, const nlohmann::detail::exception& ex) {
    // The count includes the character that failed. The message quotes the
    // input, which may be malformed UTF-8 itself.
    Fail(Utf16ToUtf8(Utf8ToUtf16(ex.what())), bytesRead > 0 ? bytesRead - 1 : 0);
    return false;
  }

  [[noreturn]] void Throw() const {
    std::size_t offset = std::min(errorOffset_, input_.size());
    std::string_view before = input_.substr(0, offset);
    long line = long(std::count(before.begin(), before.end(), '\n'));
    std::size_t lineStart = before.rfind('\n');
    lineStart = lineStart == std::string_view::npos ? 0 : lineStart + 1;
    throw JsonError(error_, line, long(offset - lineStart));
  }

  JsonValue TakeRoot() { return std::move(root_); }

 private:
  std::size_t ReadOffset() const { return std::size_t(*reached_ - input_.data()); }

  // The parser has read the integer and at most one character beyond it,
  // which cannot be a digit when the integer is well formed.
  std::string IntegerTextJustRead() const {
    std::size_t end = ReadOffset();
    if (end > 0 && !IsDigit(input_[end - 1])) --end;
    std::size_t begin = end;
    while (begin > 0 && (IsDigit(input_[begin - 1]) || input_[begin - 1] == '-')) --begin;
    return std::string(input_.substr(begin, end - begin));
  }

  bool Open(JsonValue container) {
    if (int(open_.size()) == kMaxDepth) {
      std::size_t at = ReadOffset();
      Fail("The maximum nesting depth of " + std::to_string(kMaxDepth) + " has been exceeded.", at > 0 ? at - 1 : 0);
      return false;
    }
    open_.push_back(std::move(container));
    keys_.emplace_back();
    return true;
  }

  bool Close() {
    JsonValue done = std::move(open_.back());
    open_.pop_back();
    keys_.pop_back();
    return Add(std::move(done));
  }

  bool Add(JsonValue v) {
    if (open_.empty()) {
      root_ = std::move(v);
    } else if (open_.back().IsArray()) {
      open_.back().Push(std::move(v));
    } else {
      open_.back().Append(std::move(keys_.back()), std::move(v));
    }
    return true;
  }

  void Fail(std::string message, std::size_t offset) {
    error_ = std::move(message);
    errorOffset_ = offset;
  }

  std::string_view input_;
  const char** reached_;
  std::vector<JsonValue> open_;
  std::vector<std::string> keys_;
  JsonValue root_;
  std::string error_;
  std::size_t errorOffset_ = 0;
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
  if (ec != std::errc() || stop != end) return std::nullopt;
  return out;
}

const JsonValue* JsonValue::Find(std::string_view name) const {
  for (auto it = members_.rbegin(); it != members_.rend(); ++it)
    if (it->first == name) return &it->second;
  return nullptr;
}

JsonValue* JsonValue::Find(std::string_view name) {
  return const_cast<JsonValue*>(static_cast<const JsonValue*>(this)->Find(name));
}

void JsonValue::Set(std::string_view name, JsonValue v) {
  if (JsonValue* existing = Find(name)) {
    *existing = std::move(v);
  } else {
    members_.emplace_back(std::string(name), std::move(v));
  }
}

void JsonValue::Append(std::string name, JsonValue v) { members_.emplace_back(std::move(name), std::move(v)); }

bool JsonValue::Remove(std::string_view name) {
  return std::erase_if(members_, [&](const Member& m) { return m.first == name; }) > 0;
}

JsonValue ParseJson(std::string_view utf8) {
  const char* reached = utf8.data();
  TreeBuilder builder(utf8, &reached);
  TrackedInput first{utf8.data(), &reached};
  TrackedInput last{utf8.data() + utf8.size(), &reached};
  bool ok = nlohmann::json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json,
                                      /*strict=*/true, /*ignore_comments=*/false);
  if (!ok) builder.Throw();
  return builder.TakeRoot();
}

}  // namespace text
