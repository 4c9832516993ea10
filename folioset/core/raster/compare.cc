#include <algorithm>
#include <cmath>

#include "folioset/core/operation_error.h"
#include "folioset/core/raster/raster.h"

namespace folioset::Raster {
namespace {

void Paint(ByteArray& rgb, std::size_t pixel, Colour colour) {
  rgb[3 * pixel] = colour.Red;
  rgb[3 * pixel + 1] = colour.Green;
  rgb[3 * pixel + 2] = colour.Blue;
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
  const ByteArray grownOld = Dilate(oldInk.Mask, width, height);
  const ByteArray grownNew = Dilate(newInk.Mask, width, height);

  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  const auto rgbSize = static_cast<std::size_t>(Bytes(static_cast<std::int64_t>(pixels) * 3));
  Compared result{ByteArray(rgbSize, 255), ByteArray(rgbSize, 255), ByteArray(rgbSize, 255), width, height, 0, 0};

  std::int64_t inkPixels = 0;
  std::int32_t changed = 0;
  for (std::size_t i = 0; i < pixels; ++i) {
    const bool a = oldInk.Mask[i] != 0, b = newInk.Mask[i] != 0;
    if (!a && !b) continue;
    ++inkPixels;
    if (a && b) {
      Paint(result.Overlay, i, kBlack);
      Paint(result.OldRgb, i, kBlack);
      Paint(result.NewRgb, i, kBlack);
    } else if (b) {
      const bool matched = grownOld[i] != 0;
      const Colour colour = matched ? kBlack : kAddedBlue;
      Paint(result.Overlay, i, colour);
      Paint(result.NewRgb, i, colour);
      if (!matched) ++changed;
    } else {
      const bool matched = grownNew[i] != 0;
      const Colour colour = matched ? kBlack : kRemovedRed;
      Paint(result.Overlay, i, colour);
      Paint(result.OldRgb, i, colour);
      if (!matched) ++changed;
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
