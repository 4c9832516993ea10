#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "folioset/core/operation_error.h"
#include "folioset/core/raster/compared_rows.h"
#include "folioset/core/raster/ink_rows.h"
#include "folioset/core/raster/raster.h"

namespace folioset::Raster {
namespace {

void Paint(std::uint8_t* row, std::int32_t x, Colour colour) {
  row[3 * x] = colour.Red;
  row[3 * x + 1] = colour.Green;
  row[3 * x + 2] = colour.Blue;
}

// The rows above, at and below the row being compared, read one ahead of it:
// all that the one-pixel tolerance looks at. The rows above the top and
// below the bottom are missing (null).
class RowWindow {
 public:
  explicit RowWindow(InkRows& source)
      : source_(source), height_(source.Height()), rows_{Row(), Row(), Row()} {
    if (height_ > 0) source_.ReadRow(rows_[0].data());
  }
  // Moves to row y, the rows before it having been visited in order.
  void MoveTo(std::int32_t y) {
    y_ = y;
    if (y + 1 < height_) source_.ReadRow(rows_[(y + 1) % 3].data());
  }
  const std::uint8_t* At() const { return rows_[y_ % 3].data(); }
  const std::uint8_t* Above() const { return y_ > 0 ? rows_[(y_ - 1) % 3].data() : nullptr; }
  const std::uint8_t* Below() const { return y_ + 1 < height_ ? rows_[(y_ + 1) % 3].data() : nullptr; }

 private:
  // Eight bytes of paper past the end, for the look at eight pixels at once.
  ByteArray Row() const { return ByteArray(static_cast<std::size_t>(source_.Width()) + 8, 0); }

  InkRows& source_;
  std::int32_t height_;
  std::int32_t y_ = 0;
  std::array<ByteArray, 3> rows_;
};

// Whether the window has ink at x of its row or at one of the eight
// neighbours: the grown mask's value there.
bool InkAround(const RowWindow& window, std::int32_t width, std::int32_t x) {
  const std::int32_t x0 = std::max(0, x - 1), x1 = std::min(width - 1, x + 1);
  for (const std::uint8_t* row : {window.Above(), window.At(), window.Below()}) {
    if (row == nullptr) continue;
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

void RequireSameSize(const InkRows& oldRows, const InkRows& newRows) {
  if (oldRows.Width() != newRows.Width() || oldRows.Height() != newRows.Height())
    throw OperationError("画像の大きさが違います（旧 " + std::to_string(oldRows.Width()) + "x" +
                         std::to_string(oldRows.Height()) + " / 新 " + std::to_string(newRows.Width()) + "x" +
                         std::to_string(newRows.Height()) + "）。");
}

Compared CompareRows(InkRows& oldRows, InkRows& newRows, const ComparedRowSink& sink) {
  RequireSameSize(oldRows, newRows);
  const std::int32_t width = oldRows.Width(), height = oldRows.Height();
  Bytes(static_cast<std::int64_t>(width) * height * 3);
  Compared result{{}, {}, {}, width, height, 0, 0};

  // One pass: the grown masks are never made; where only one print has ink,
  // the other's nine pixels around it are looked at instead.
  RowWindow oldWindow(oldRows), newWindow(newRows);
  RowPainter painter(width);
  std::int64_t inkPixels = 0;
  std::int32_t changed = 0;
  for (std::int32_t y = 0; y < height; ++y) {
    oldWindow.MoveTo(y);
    newWindow.MoveTo(y);
    const std::uint8_t* oldRow = oldWindow.At();
    const std::uint8_t* newRow = newWindow.At();
    for (std::int32_t x = 0; x < width;) {
      if (NoInkInEight(oldRow + x, newRow + x)) {
        x += 8;
        continue;
      }
      const bool a = oldRow[x] != 0, b = newRow[x] != 0;
      if (a && b) {
        ++inkPixels;
        painter.Both(x);
      } else if (b) {
        ++inkPixels;
        const bool matched = InkAround(oldWindow, width, x);
        painter.NewOnly(x, matched ? kBlack : kAddedBlue);
        if (!matched) ++changed;
      } else if (a) {
        ++inkPixels;
        const bool matched = InkAround(newWindow, width, x);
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
  MaskRows oldRows(oldInk), newRows(newInk);
  Compared result = CompareRows(oldRows, newRows, [&](std::int32_t y, const ComparedRow& row) {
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
