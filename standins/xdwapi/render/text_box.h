#pragma once
// The fixed rule that sizes a text annotation: one em is the font size
// ("%FontSize", tenths of a point, 100 when unset) in 1/100 mm, that is
// size x 254 / 72 rounded down; every byte of a line of the ANSI text
// ("%Text") takes half an em of width (a double-byte character a whole em);
// lines are split at LF (a CR before it is dropped); the box is as wide as the
// longest line, at least half an em, and one em high per line.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "standins/xdwapi/format/model.h"

namespace xdwrender {

inline constexpr std::int32_t kDefaultFontSize = 100;

std::int32_t EmOf(std::int32_t fontSize);
std::vector<std::string_view> LinesOf(std::string_view text);

struct TextStyle {
  std::string text;
  std::int32_t fontSize = kDefaultFontSize;
  std::int32_t fontStyle = 0;
  std::int32_t backColor = 0x010101;  // 0x00BBGGRR; 0x010101 means none
};
TextStyle StyleOf(const xdwformat::Annotation& annotation);

// Sets the annotation's width and height from its text and font size.
void FitTextBox(xdwformat::Annotation& annotation);

}  // namespace xdwrender
