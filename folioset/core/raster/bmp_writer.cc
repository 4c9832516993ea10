/*
 * Writes an RGB picture, three bytes per pixel with the top row first, as an uncompressed 24-bit
 * BMP stored bottom first. Sizes are checked through Bytes before the file is opened, so a picture
 * too large leaves no file behind. The rows then go out in pieces of whole rows, each turned into
 * blue, green, red order.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "folioset/core/raster/raster.h"
#include "platform/file.h"

namespace folioset::Raster {
namespace {

constexpr std::int64_t kPieceBytes = 256 * 1024;

std::int32_t PixelsPerMetre(int dpi) {
  // 39.3700787 inches to the metre: 100 dpi gives 3937.008, written as 3937; 96 dpi gives 3779.53,
  // written as 3780.
  const double value = std::nearbyint(dpi * 39.3700787);  // ties to even
  // Clamped so that converting the double to int32 cannot overflow; 2,000,000,000 dpi writes
  // INT32_MAX.
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// Keeps only the low byte of value, enough for the 1 and 24 written here.
void Write16(std::span<std::uint8_t> buffer, std::size_t offset, int value) {
  buffer[offset] = static_cast<std::uint8_t>(value);
  buffer[offset + 1] = 0;
}

}  // namespace

void WriteBmp24(const std::string& path, std::span<const std::uint8_t> rgb, std::int32_t width,
                std::int32_t height, int dpi) {
  // Three bytes per pixel rounded up to four: width 1 gives 4, width 3 gives 12.
  const std::int64_t rowLength = (3 * static_cast<std::int64_t>(width) + 3) / 4 * 4;
  // Throws above the 32-bit range before anything is opened.
  const std::int32_t imageSize = Bytes(rowLength * height);
  const std::int32_t fileSize = Bytes(static_cast<std::int64_t>(imageSize) + 54);
  const std::int32_t resolution = PixelsPerMetre(dpi);

  // Fields not set below (compression, colour counts) stay zero.
  std::uint8_t header[54] = {};
  std::span<std::uint8_t> out(header);
  out[0] = 'B';
  out[1] = 'M';
  WriteLE(out, 2, fileSize);
  WriteLE(out, 10, 54);
  WriteLE(out, 14, 40);
  WriteLE(out, 18, width);
  WriteLE(out, 22, height);
  Write16(out, 26, 1);
  Write16(out, 28, 24);
  WriteLE(out, 34, imageSize);
  WriteLE(out, 38, resolution);
  WriteLE(out, 42, resolution);

  platform::File file =
      platform::File::Open(path, platform::Access::Write, platform::Share::Read, platform::Disposition::CreateAlways);
  file.Write(header, sizeof header);
  // The rows go out in pieces of whole rows: the file never lies in memory
  // beside the picture.
  const std::int64_t rowsPerPiece = std::max<std::int64_t>(1, kPieceBytes / rowLength);
  std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min<std::int64_t>(rowsPerPiece, height) * rowLength));
  for (std::int32_t y = 0; y < height;) {
    const auto rows = static_cast<std::int32_t>(std::min<std::int64_t>(rowsPerPiece, height - y));
    for (std::int32_t r = 0; r < rows; ++r, ++y) {
      // A positive height means bottom first, so file row y takes picture row height - 1 - y.
      const std::uint8_t* source = rgb.data() + static_cast<std::size_t>(height - 1 - y) * width * 3;
      std::uint8_t* row = piece.data() + static_cast<std::size_t>(r) * rowLength;
      for (std::int32_t x = 0; x < width; ++x) {
        row[3 * x] = source[3 * x + 2];
        row[3 * x + 1] = source[3 * x + 1];
        row[3 * x + 2] = source[3 * x];
      }  // the padding bytes stay 0
    }
    file.Write(piece.data(), static_cast<std::size_t>(rows * rowLength));
  }
  file.Close();
}

}  // namespace folioset::Raster
