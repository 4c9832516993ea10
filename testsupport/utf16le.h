#pragma once
// Test input for readers of UTF-16LE streams.
#include <string>
#include <string_view>

namespace testsupport {

// The UTF-16LE bytes of the given code units.
inline std::string Utf16LeBytes(std::u16string_view units) {
  std::string bytes;
  for (char16_t u : units) {
    bytes += char(u & 0xFF);
    bytes += char(u >> 8);
  }
  return bytes;
}

}  // namespace testsupport
