/*
 * Converts between UTF-8 and UTF-16 one code point at a time, with NextCodePoint decoding and
 * AppendUtf8 encoding; anything that is not a scalar value becomes U+FFFD.
 */
#include "text/utf.h"

namespace text {

namespace {
constexpr char32_t kReplacement = 0xFFFD;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // Surrogates and values past U+10FFFF have no UTF-8 form. Example: 0x7FF takes two bytes, 0xDF
  // and 0xBF.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// pos must be below s.size(). Any byte that cannot start a sequence, such as 0xC0, 0xC1, 0xF5 and
// above, or a stray continuation byte, costs one byte and one U+FFFD.
char32_t NextCodePoint(std::string_view s, std::size_t& pos) {
  unsigned char b = static_cast<unsigned char>(s[pos++]);
  if (b < 0x80) return b;
  int extra;
  char32_t cp, min;
  if (b >= 0xC2 && b <= 0xDF) {
    extra = 1, cp = b & 0x1F, min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    extra = 2, cp = b & 0x0F, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    extra = 3, cp = b & 0x07, min = 0x10000;
  } else {
    return kReplacement;
  }
  for (int i = 0; i < extra; ++i) {
    if (pos >= s.size()) return kReplacement;
    unsigned char c = static_cast<unsigned char>(s[pos]);
    if ((c & 0xC0) != 0x80) return kReplacement;  // leave the byte for the next call
    cp = (cp << 6) | (c & 0x3F);
    ++pos;
  }
  // min rejects overlong forms: E0 80 AF decodes to 0x2F, which is below 0x800.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    char32_t cp = NextCodePoint(utf8, pos);
    // Example: U+1F600 minus 0x10000 is 0xF600, which gives the units 0xD83D and 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += char16_t(0xD800 + (cp >> 10));
      out += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      out += char16_t(cp);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t u = s[i];
    // A high surrogate pairs only with a low surrogate directly after it; any other surrogate is
    // treated as lone.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      u = kReplacement;
    }
    AppendUtf8(out, u);
  }
  return out;
}

}  // namespace text
