#pragma once
// An ink mask taken a row at a time, top row first: from a mask in memory or
// straight from a BMP file, so that a comparison need never hold a page whole.
#include <cstdint>
#include <string>
#include <array>
#include <span>

#include "folioset/core/raster/raster.h"
#include "platform/file.h"

namespace folioset::Raster {

class InkRows {
 public:
  virtual ~InkRows() = default;
  virtual std::int32_t Width() const = 0;
  virtual std::int32_t Height() const = 0;
  // The row below the one given last (the top row first): Width() bytes,
  // non-zero for ink.
  virtual void ReadRow(std::uint8_t* row) = 0;
};

// Rows of a mask in memory, which must outlive this.
class MaskRows final : public InkRows {
 public:
  MaskRows(std::span<const std::uint8_t> mask, std::int32_t width, std::int32_t height)
      : mask_(mask), width_(width), height_(height) {}
  explicit MaskRows(const Ink& ink) : MaskRows(ink.Mask, ink.Width, ink.Height) {}
  std::int32_t Width() const override { return width_; }
  std::int32_t Height() const override { return height_; }
  void ReadRow(std::uint8_t* row) override;

 private:
  std::span<const std::uint8_t> mask_;
  std::int32_t width_, height_;
  std::int32_t next_ = 0;
};

// Ink black, paper white, as WritePngGray writes a mask.
void WriteInkPng(const std::string& path, InkRows& rows);

// The file is checked as a whole when opened (the errors of ReadBmpAsInk);
// its rows are then read in pieces as they are asked for.
class BmpRows final : public InkRows {
 public:
  explicit BmpRows(const std::string& path);
  std::int32_t Width() const override { return width_; }
  std::int32_t Height() const override { return height_; }
  void ReadRow(std::uint8_t* row) override;

 private:
  void ReadPiece();

  platform::File file_;
  std::string truncated_;  // the error when the file was cut after the checks
  std::int32_t width_ = 0, height_ = 0;
  bool topFirst_ = false;
  int bitsPerPixel_ = 0;
  std::int64_t offset_ = 0, rowLength_ = 0, rowsPerPiece_ = 0;
  std::array<std::uint8_t, 256> paletteInk_{};
  ByteArray piece_;
  std::int32_t next_ = 0;         // the next row to give, from the top
  std::int32_t pieceFirst_ = 0;   // the first row from the top that the piece holds
  std::int32_t pieceRows_ = 0;
};

}  // namespace folioset::Raster
