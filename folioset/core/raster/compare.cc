#include <algorithm>
#include <cmath>
#include <cstring>

#include "folioset/core/operation_error.h"
#include "folioset/core/raster/raster.h"

namespace folioset::Raster {
namespace {

void Paint(ByteArray& rgb, std::size_t pixel, Colour colour) {
  rgb[3 * pixel] = colour.Red;
  rgb[3 * pixel + 1] = colour.Green;
  rgb[3 * pixel + 2] = colour.Blue;
}

// Whether the mask has ink at (x, y) or at one of its eight neighbours: the
// grown mask's value there.
bool InkAround(const std::uint8_t* mask, std::int32_t width, std::int32_t height, std::int32_t x, std::int32_t y) {
  const std::int32_t x0 = std::max(0, x - 1), x1 = std::min(width - 1, x + 1);
  const std::int32_t y0 = std::max(0, y - 1), y1 = std::min(height - 1, y + 1);
  for (std::int32_t v = y0; v <= y1; ++v) {
    const std::uint8_t* row = mask + static_cast<std::size_t>(v) * width;
    for (std::int32_t u = x0; u <= x1; ++u)
      if (row[u] != 0) return true;
  }
  return false;
}

// Paper in both prints over eight pixels: most of a drawing.
bool NoInkInEight(const std::uint8_t* oldAt, const std::uint8_t* newAt) {
  std::uint64_t a, b;
  std::memcpy(&a, oldAt, 8);
  std::memcpy(&b, newAt, 8);
  return (a | b) == 0;
}

}  // namespace

ByteArray Dilate(std::span<const std::uint8_t> mask, std::int32_t width, std::int32_t height) {
  ByteArray grown(mask.size(), 0);
  for (std::int32_t y = 0; y < height; ++y) {
    const std::int32_t y0 = std::max(0, y - 1), y1 = std::min(height - 1, y + 1);
    for (std::int32_t x = 0; x < width; ++x) {
      if (mask[static_cast<std::size_t>(y) * width + x] == 0) continue;
      const std::int32_t x0 = std::max(0, x - 1), x1 = std::min(width - 1, x + 1);
      for (std::int32_t v = y0; v <= y1; ++v)
        std::fill(grown.begin() + static_cast<std::ptrdiff_t>(v) * width + x0,
                  grown.begin() + static_cast<std::ptrdiff_t>(v) * width + x1 + 1, std::uint8_t{1});
    }
  }
  return grown;
}

Compared Compare(const Ink& oldInk, const Ink& newInk) {
  if (oldInk.Width != newInk.Width || oldInk.Height != newInk.Height)
    throw OperationError("画像の大きさが違います（旧 " + std::to_string(oldInk.Width) + "x" +
                         std::to_string(oldInk.Height) + " / 新 " + std::to_string(newInk.Width) + "x" +
                         std::to_string(newInk.Height) + "）。");
  const std::int32_t width = oldInk.Width, height = oldInk.Height;
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  const auto rgbSize = static_cast<std::size_t>(Bytes(static_cast<std::int64_t>(pixels) * 3));
  Compared result{ByteArray(rgbSize, 255), ByteArray(rgbSize, 255), ByteArray(rgbSize, 255), width, height, 0, 0};

  // One pass: the grown masks are never made; where only one print has ink,
  // the other's nine pixels around it are looked at instead.
  const std::uint8_t* oldMask = oldInk.Mask.data();
  const std::uint8_t* newMask = newInk.Mask.data();
  std::int64_t inkPixels = 0;
  std::int32_t changed = 0;
  for (std::int32_t y = 0; y < height; ++y) {
    const std::size_t rowStart = static_cast<std::size_t>(y) * width;
    const std::uint8_t* oldRow = oldMask + rowStart;
    const std::uint8_t* newRow = newMask + rowStart;
    for (std::int32_t x = 0; x < width;) {
      if (x + 8 <= width && NoInkInEight(oldRow + x, newRow + x)) {
        x += 8;
        continue;
      }
      const bool a = oldRow[x] != 0, b = newRow[x] != 0;
      const std::size_t i = rowStart + static_cast<std::size_t>(x);
      if (a && b) {
        ++inkPixels;
        Paint(result.Overlay, i, kBlack);
        Paint(result.OldRgb, i, kBlack);
        Paint(result.NewRgb, i, kBlack);
      } else if (b) {
        ++inkPixels;
        const bool matched = InkAround(oldMask, width, height, x, y);
        const Colour colour = matched ? kBlack : kAddedBlue;
        Paint(result.Overlay, i, colour);
        Paint(result.NewRgb, i, colour);
        if (!matched) ++changed;
      } else if (a) {
        ++inkPixels;
        const bool matched = InkAround(newMask, width, height, x, y);
        const Colour colour = matched ? kBlack : kRemovedRed;
        Paint(result.Overlay, i, colour);
        Paint(result.OldRgb, i, colour);
        if (!matched) ++changed;
      }
      ++x;
    }
  }
  result.ChangedPixels = changed;
  if (inkPixels > 0) {
    const double percent = changed * 100.0 / static_cast<double>(inkPixels);
    result.ChangedPercent = std::nearbyint(percent * 100.0) / 100.0;  // ties to even
  }
  return result;
}

}  // namespace folioset::Raster
