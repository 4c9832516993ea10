#pragma once
// Windows bitmaps read into pictures, and pictures made into pages: an
// uncompressed BMP of 1, 4, 8, 24 or 32 bits (32 bits also with bit fields,
// taken as blue, green, red, unused), rows in either order. The resolution
// comes from the pixels-per-metre fields (96 dpi when they are 0).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "standins/xdwapi/format/model.h"

namespace xdwrender {

struct Picture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t dpiX = 96;
  std::int32_t dpiY = 96;
  std::string rgb;  // top row first
};

std::optional<Picture> DecodeBmp(std::string_view bytes);

// A page exactly covered by the picture: pixels x 2540 / dpi, rounded to the
// nearest 1/100 mm. Nothing when the page would be beyond the format's limits.
std::optional<xdwformat::Page> PageOfPicture(Picture picture);

}  // namespace xdwrender
