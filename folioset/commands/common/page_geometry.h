#pragma once
// Placing annotations on pages of different sizes and orientations (1/100 mm,
// top-left corners), computed so that no value outside 32 bits and no NaN or
// infinity ever reaches a DocuWorks call.
#include <cstdint>
#include <optional>

namespace folioset::commands {

struct Corner {
  std::int64_t X = 0;
  std::int64_t Y = 0;
  bool operator==(const Corner&) const = default;
};

// Toward zero, saturating at the 32-bit limits; nothing for NaN.
std::optional<std::int32_t> TruncToInt32(double value);
// To the nearest whole number, halves to the even one, saturating; nothing for NaN.
std::optional<std::int32_t> RoundToInt32(double value);
// `value` clamped into 0 .. max(0, upper).
std::int32_t ClampToPage(std::int64_t value, std::int64_t upper);

// The top-left corner of a box (x, y, w, h) on a page of W x H once the page
// is turned clockwise by `delta` (90, 180; any other value places like 270):
// the box's centre turns with the page, halves truncated toward zero.
Corner TurnedCorner(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, std::int64_t pageWidth,
                    std::int64_t pageHeight, int delta);

// (x, y) on a page of W x H moved to the same place relative to a page of
// W' x H', rounded; nothing when a page side of 0 leaves no finite scale.
std::optional<Corner> ScaledCorner(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                   std::int32_t newWidth, std::int32_t newHeight);

}  // namespace folioset::commands
