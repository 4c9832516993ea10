/*
 * Turns doubles and 64-bit sums into 32-bit coordinates: rounding and truncation saturate at the
 * int32 limits and give nothing for NaN, while corners of turned or rescaled pages are worked out
 * in 64 bits or doubles before any narrowing.
 */
#include "folioset/commands/common/page_geometry.h"

#include <algorithm>
#include <cmath>

namespace folioset::commands {
namespace {

// NaN gives nothing; values at or past a limit, infinities included, become that limit, so the
// cast below only ever sees values in range.
std::optional<std::int32_t> Saturate(double whole) {
  if (std::isnan(whole)) return std::nullopt;
  if (whole >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (whole <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<std::int32_t>(whole);
}

}  // namespace

std::optional<std::int32_t> TruncToInt32(double value) { return Saturate(std::trunc(value)); }

std::optional<std::int32_t> RoundToInt32(double value) {
  if (std::isnan(value) || std::isinf(value)) return Saturate(value);
  double floor = std::floor(value);
  double fraction = value - floor;
  // Ties go to the even neighbour: 2.5 has floor 2, even, so 2; 3.5 has floor 3, odd, so 4; -2.5
  // has floor -3, odd, so -2.
  double whole = fraction > 0.5 ? floor + 1 : fraction < 0.5 ? floor : (std::fmod(floor, 2.0) == 0 ? floor : floor + 1);
  return Saturate(whole);
}

std::int32_t ClampToPage(std::int64_t value, std::int64_t upper) {
  // The bound is capped at INT32_MAX and raised to 0, so a negative page size clamps every value
  // to 0 and the cast cannot overflow.
  std::int64_t high = std::max<std::int64_t>(0, std::min<std::int64_t>(upper, INT32_MAX));
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, high));
}

Corner TurnedCorner(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, std::int64_t pageWidth,
                    std::int64_t pageHeight, int delta) {
  std::int64_t cx = x + w / 2;
  std::int64_t cy = y + h / 2;
  Corner centre = delta == 90    ? Corner{pageHeight - cy, cx}
                  : delta == 180 ? Corner{pageWidth - cx, pageHeight - cy}
                                 : Corner{cy, pageWidth - cx};
  return {centre.X - w / 2, centre.Y - h / 2};
}

std::optional<Corner> ScaledCorner(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                   std::int32_t newWidth, std::int32_t newHeight) {
  double fx = static_cast<double>(x) / width;
  double fy = static_cast<double>(y) / height;
  // A zero side gives infinity for a nonzero coordinate or NaN for 0/0; both fail isfinite and
  // give nothing.
  if (!std::isfinite(fx) || !std::isfinite(fy)) return std::nullopt;
  std::optional<std::int32_t> nx = RoundToInt32(fx * newWidth);
  std::optional<std::int32_t> ny = RoundToInt32(fy * newHeight);
  if (!nx || !ny) return std::nullopt;
  return Corner{*nx, *ny};
}

}  // namespace folioset::commands
