/*
 * Turns the settings file's bytes into valid UTF-8, choosing the decoding by the byte-order mark.
 * It checks the UTF-32 marks, then the UTF-16 marks, then the UTF-8 mark, and otherwise treats the
 * bytes as plain UTF-8. UTF-16 bytes are paired into units and converted by the text library;
 * UTF-32 bytes are assembled into code points and appended one at a time.
 */
#include "sheetgrab/config_text.h"

#include <cstdint>

#include "text/utf.h"

namespace sheetgrab {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool StartsWith(std::string_view bytes, std::string_view mark) { return bytes.substr(0, mark.size()) == mark; }

std::uint32_t Byte(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

std::string FromUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  units.reserve(bytes.size() / 2 + 1);
  std::size_t i = 0;
  // Runs only while a full pair remains; for example, 5 bytes give 2 units and 1 leftover byte.
  for (; i + 1 < bytes.size(); i += 2) {
    std::uint32_t a = Byte(bytes, i), b = Byte(bytes, i + 1);
    units += char16_t(bigEndian ? (a << 8 | b) : (b << 8 | a));
  }
  if (i < bytes.size()) units += char16_t(kReplacement);  // a dangling odd byte
  return text::Utf16ToUtf8(units);
}

std::string FromUtf32(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size() / 4 + 4);
  std::size_t i = 0;
  // For example, 10 bytes give 2 code points; the 2 leftover bytes become a single U+FFFD.
  for (; i + 3 < bytes.size(); i += 4) {
    std::uint32_t b0 = Byte(bytes, i), b1 = Byte(bytes, i + 1), b2 = Byte(bytes, i + 2), b3 = Byte(bytes, i + 3);
    std::uint32_t cp = bigEndian ? (b0 << 24 | b1 << 16 | b2 << 8 | b3) : (b3 << 24 | b2 << 16 | b1 << 8 | b0);
    text::AppendUtf8(out, char32_t(cp));  // out of range or a surrogate: U+FFFD
  }
  if (i < bytes.size()) text::AppendUtf8(out, kReplacement);
  return out;
}

}  // namespace

std::string DecodeSettingsText(std::string_view bytes) {
  using namespace std::string_view_literals;
  // UTF-32LE's mark begins with UTF-16LE's, so it is tried first.
  if (StartsWith(bytes, "\xFF\xFE\x00\x00"sv)) return FromUtf32(bytes.substr(4), false);
  if (StartsWith(bytes, "\x00\x00\xFE\xFF"sv)) return FromUtf32(bytes.substr(4), true);
  if (StartsWith(bytes, "\xFF\xFE"sv)) return FromUtf16(bytes.substr(2), false);
  if (StartsWith(bytes, "\xFE\xFF"sv)) return FromUtf16(bytes.substr(2), true);
  // Only the mark is dropped; the rest is then decoded like unmarked text.
  if (StartsWith(bytes, "\xEF\xBB\xBF"sv)) bytes.remove_prefix(3);
  // Round trip through UTF-16 to replace invalid bytes.
  return text::Utf16ToUtf8(text::Utf8ToUtf16(bytes));
}

}  // namespace sheetgrab
