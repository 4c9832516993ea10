#include <array>
#include <cstring>

#include "folioset/core/operation_error.h"
#include "folioset/core/raster/raster.h"
#include "platform/filesystem.h"

namespace folioset::Raster {
namespace {

// Little-endian fields at fixed positions; the caller has checked the length.
std::int32_t I32(const std::string& file, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(file[at + i]);
  return static_cast<std::int32_t>(v);
}
std::int16_t I16(const std::string& file, std::size_t at) {
  const auto lo = static_cast<std::uint8_t>(file[at]);
  const auto hi = static_cast<std::uint8_t>(file[at + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

// Whether each palette index is ink; indexes beyond the palette are paper,
// entries past the end of the file black.
std::array<bool, 256> PaletteInk(const std::string& file, std::int32_t headerSize, int bitsPerPixel,
                                 std::int32_t coloursUsed) {
  int entries = 1 << bitsPerPixel;
  if (coloursUsed > 0 && coloursUsed < entries) entries = coloursUsed;
  std::array<bool, 256> ink{};
  for (int i = 0; i < 256; ++i) ink[i] = i < entries;  // unread entries stay black
  const std::int64_t start = 14 + static_cast<std::int64_t>(headerSize);
  const auto length = static_cast<std::int64_t>(file.size());
  for (int i = 0; i < entries; ++i) {
    const std::int64_t at = start + 4 * static_cast<std::int64_t>(i);
    if (at + 2 >= length) break;
    const auto blue = static_cast<std::uint8_t>(file[at]);
    const auto green = static_cast<std::uint8_t>(file[at + 1]);
    const auto red = static_cast<std::uint8_t>(file[at + 2]);
    ink[i] = Grey(red, green, blue) < kInkBelowGrey;
  }
  return ink;
}

void FillRow(const std::uint8_t* row, std::uint8_t* out, std::int32_t width, int bitsPerPixel,
             const std::array<bool, 256>& paletteInk) {
  switch (bitsPerPixel) {
    case 1:
      for (std::int32_t x = 0; x < width; ++x) out[x] = paletteInk[(row[x / 8] >> (7 - x % 8)) & 1];
      break;
    case 4:
      for (std::int32_t x = 0; x < width; ++x)
        out[x] = paletteInk[x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F];
      break;
    case 8:
      for (std::int32_t x = 0; x < width; ++x) out[x] = paletteInk[row[x]];
      break;
    default: {
      const int step = bitsPerPixel / 8;
      for (std::int32_t x = 0; x < width; ++x) {
        const std::uint8_t* p = row + static_cast<std::size_t>(x) * step;
        out[x] = Grey(p[2], p[1], p[0]) < kInkBelowGrey;
      }
    }
  }
}

}  // namespace

Ink ReadBmpAsInk(const std::string& path) {
  const std::string file = platform::ReadAllBytes(path);
  const auto length = static_cast<std::int64_t>(file.size());
  if (length < 54 || file[0] != 'B' || file[1] != 'M') throw OperationError("BMP として読めません: " + path);

  const std::int32_t offset = I32(file, 10);
  const std::int32_t headerSize = I32(file, 14);
  const std::int32_t width = I32(file, 18);
  const std::int32_t storedHeight = I32(file, 22);
  const int bitsPerPixel = I16(file, 28);
  const std::int32_t compression = I32(file, 30);
  const std::int32_t coloursUsed = I32(file, 46);

  if (storedHeight == INT32_MIN || width <= 0 || storedHeight == 0)
    throw OperationError("BMP の寸法が読めません (" + std::to_string(width) + "x" + std::to_string(storedHeight) +
                         "): " + path);
  const bool topFirst = storedHeight < 0;
  const std::int32_t height = topFirst ? -storedHeight : storedHeight;
  if (static_cast<std::int64_t>(width) * height > kMaxBmpPixels)
    throw OperationError("画像が大きすぎます (" + std::to_string(width) + "x" + std::to_string(height) +
                         ")。--dpi を下げてお試しください。");
  if (compression != 0 && compression != 3)
    throw OperationError("圧縮された BMP には未対応です (compression=" + std::to_string(compression) + "): " + path);
  if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32)
    throw OperationError("未対応のビット深度です (" + std::to_string(bitsPerPixel) + "bpp): " + path);
  if (headerSize < 12 || headerSize > length - 14 || offset < static_cast<std::int64_t>(headerSize) + 14 ||
      offset >= length)
    throw OperationError("BMP のヘッダが壊れています: " + path);

  std::array<bool, 256> paletteInk{};
  if (bitsPerPixel <= 8) paletteInk = PaletteInk(file, headerSize, bitsPerPixel, coloursUsed);

  const std::int64_t rowLength = (static_cast<std::int64_t>(width) * bitsPerPixel + 31) / 32 * 4;
  if (rowLength < 1 || rowLength > INT32_MAX)
    throw OperationError("BMP の幅が扱える範囲を超えています (" + std::to_string(width) + "): " + path);
  if (offset + height * rowLength > length)
    throw OperationError("BMP が途中で切れています（" + std::to_string(height) + " 行ぶん必要ですが足りません）: " +
                         path);

  Ink ink{ByteArray(static_cast<std::size_t>(width) * height), width, height};
  const auto* pixels = reinterpret_cast<const std::uint8_t*>(file.data()) + offset;
  for (std::int32_t y = 0; y < height; ++y) {
    const std::int64_t fileRow = topFirst ? y : height - 1 - y;
    FillRow(pixels + fileRow * rowLength, ink.Mask.data() + static_cast<std::size_t>(y) * width, width,
            bitsPerPixel, paletteInk);
  }
  return ink;
}

}  // namespace folioset::Raster
