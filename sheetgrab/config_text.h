#pragma once
// The settings file's bytes as UTF-8 text: UTF-8 unless a byte-order mark
// names UTF-16 or UTF-32 (either byte order); the mark is dropped.
#include <string>
#include <string_view>

namespace sheetgrab {

// Invalid sequences become U+FFFD, so the result is always valid UTF-8.
std::string DecodeSettingsText(std::string_view bytes);

}  // namespace sheetgrab
