#pragma once
// Pages drawn as pictures, the same page always to the same pixels. A page of
// W x H (1/100 mm) at d dpi is (W x d + 1270) / 2540 by (H x d + 1270) / 2540
// pixels (at least 1). Content is drawn turned by the page's rotation,
// annotations as shown: a background when "%BackColor" is not 0x010101, and
// each non-blank byte of the text as a small pattern of black blocks in its
// cell (text_box.h).
#include <cstdint>
#include <optional>
#include <string>

#include "standins/xdwapi/format/model.h"

namespace xdwrender {

struct Raster {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::string rgb;  // top row first, red, green, blue
};

std::int32_t PixelsOf(std::int32_t length, std::int32_t dpi);
// An A0 page at 300 dpi still renders; the caller decides whether it is too
// large to use.
inline constexpr std::int64_t kMaxRenderPixels = 160'000'000;
// Nothing when the picture would have more than kMaxRenderPixels.
std::optional<Raster> RenderPage(const xdwformat::Page& page, std::int32_t dpi);

enum class ColourMode : std::int32_t { BlackAndWhite = 0, Grey = 1, Colour = 2 };
// An uncompressed BMP, bottom row first: 24 bits for Colour, 8 bits with a
// grey palette for Grey, 1 bit (palette black, white; white where the grey
// value is 128 or more) for BlackAndWhite. Grey = (299 R + 587 G + 114 B) / 1000.
std::string EncodeBmp(const Raster& raster, std::int32_t dpi, ColourMode mode);

}  // namespace xdwrender
