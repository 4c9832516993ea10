#include <algorithm>
#include <cmath>
#include <cstring>

#include "folioset/core/operation_error.h"
#include "folioset/core/raster/compared_rows.h"
#include "folioset/core/raster/raster.h"

namespace folioset::Raster {
namespace {

void Paint(std::uint8_t* row, std::int32_t x, Colour colour) {
  row[3 * x] = colour.Red;
  row[3 * x + 1] = colour.Green;
  row[3 * x + 2] = colour.Blue;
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

// Three rows of paper, painted where there is ink and made paper again once
// handed on, so that a row costs what its ink costs.
class RowPainter {
 public:
  explicit RowPainter(std::int32_t width)
      : overlay_(static_cast<std::size_t>(width) * 3, 255), old_(overlay_), new_(overlay_) {}
  void Both(std::int32_t x) { Mark(x, kBlack, kBlack, kBlack); }
  void NewOnly(std::int32_t x, Colour colour) { Mark(x, colour, kPaper, colour); }
  void OldOnly(std::int32_t x, Colour colour) { Mark(x, colour, colour, kPaper); }
  ComparedRow Row() const { return {overlay_.data(), old_.data(), new_.data()}; }
  void Clear() {
    for (std::int32_t x : painted_) {
      Paint(overlay_.data(), x, kPaper);
      Paint(old_.data(), x, kPaper);
      Paint(new_.data(), x, kPaper);
    }
    painted_.clear();
  }

 private:
  void Mark(std::int32_t x, Colour overlay, Colour oldColour, Colour newColour) {
    Paint(overlay_.data(), x, overlay);
    Paint(old_.data(), x, oldColour);
    Paint(new_.data(), x, newColour);
    painted_.push_back(x);
  }
  ByteArray overlay_, old_, new_;
  std::vector<std::int32_t> painted_;
};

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

void RequireSameSize(const Ink& oldInk, const Ink& newInk) {
  if (oldInk.Width != newInk.Width || oldInk.Height != newInk.Height)
    throw OperationError("画像の大きさが違います（旧 " + std::to_string(oldInk.Width) + "x" +
                         std::to_string(oldInk.Height) + " / 新 " + std::to_string(newInk.Width) + "x" +
                         std::to_string(newInk.Height) + "）。");
}

Compared CompareRows(const Ink& oldInk, const Ink& newInk, const ComparedRowSink& sink) {
  RequireSameSize(oldInk, newInk);
  const std::int32_t width = oldInk.Width, height = oldInk.Height;
  Bytes(static_cast<std::int64_t>(width) * height * 3);
  Compared result{{}, {}, {}, width, height, 0, 0};

  // One pass: the grown masks are never made; where only one print has ink,
  // the other's nine pixels around it are looked at instead.
  const std::uint8_t* oldMask = oldInk.Mask.data();
  const std::uint8_t* newMask = newInk.Mask.data();
  RowPainter painter(width);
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
      if (a && b) {
        ++inkPixels;
        painter.Both(x);
      } else if (b) {
        ++inkPixels;
        const bool matched = InkAround(oldMask, width, height, x, y);
        painter.NewOnly(x, matched ? kBlack : kAddedBlue);
        if (!matched) ++changed;
      } else if (a) {
        ++inkPixels;
        const bool matched = InkAround(newMask, width, height, x, y);
        painter.OldOnly(x, matched ? kBlack : kRemovedRed);
        if (!matched) ++changed;
      }
      ++x;
    }
    sink(y, painter.Row());
    painter.Clear();
  }
  result.ChangedPixels = changed;
  if (inkPixels > 0) {
    const double percent = changed * 100.0 / static_cast<double>(inkPixels);
    result.ChangedPercent = std::nearbyint(percent * 100.0) / 100.0;  // ties to even
  }
  return result;
}

Compared Compare(const Ink& oldInk, const Ink& newInk) {
  ByteArray overlay, oldRgb, newRgb;
  const std::size_t rowBytes = static_cast<std::size_t>(oldInk.Width) * 3;
  Compared result = CompareRows(oldInk, newInk, [&](std::int32_t y, const ComparedRow& row) {
    if (y == 0)  // the sizes are checked by now
      for (ByteArray* picture : {&overlay, &oldRgb, &newRgb})
        picture->resize(rowBytes * static_cast<std::size_t>(oldInk.Height));
    const std::size_t at = static_cast<std::size_t>(y) * rowBytes;
    std::memcpy(overlay.data() + at, row.Overlay, rowBytes);
    std::memcpy(oldRgb.data() + at, row.OldRgb, rowBytes);
    std::memcpy(newRgb.data() + at, row.NewRgb, rowBytes);
  });
  result.Overlay = std::move(overlay);
  result.OldRgb = std::move(oldRgb);
  result.NewRgb = std::move(newRgb);
  return result;
}

}  // namespace folioset::Raster
