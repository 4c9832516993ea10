#pragma once
// Folioset's pictures: rendered BMP pages read into ink masks, old and new
// prints compared within one pixel, and the BMP and PNG files written from
// them. Pixel buffers are rows top first, left to right, with no padding;
// RGB pictures hold red, green, blue per pixel. Failures of our own are
// OperationError; file-system failures pass on as PlatformError.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace folioset::Raster {

using ByteArray = std::vector<std::uint8_t>;

// One byte per pixel: non-zero where the pixel carries ink.
struct Ink {
  ByteArray Mask;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  bool operator==(const Ink&) const = default;
};

struct Compared {
  ByteArray Overlay;  // the ink of both prints, changes coloured
  ByteArray OldRgb;   // the old print's ink alone
  ByteArray NewRgb;   // the new print's ink alone
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  double ChangedPercent = 0;  // of all ink of both prints, two decimals
  std::int32_t ChangedPixels = 0;
  bool operator==(const Compared&) const = default;
};

// A picture with white rows put above it.
struct Banded {
  ByteArray Rgb;
  std::int32_t Width = 0;
  std::int32_t Height = 0;  // including the band
  std::int32_t Band = 0;    // rows added on top
  bool operator==(const Banded&) const = default;
};

struct Colour {
  std::uint8_t Red, Green, Blue;
};
inline constexpr Colour kPaper{255, 255, 255};
inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kRemovedRed{211, 47, 47};
inline constexpr Colour kAddedBlue{25, 118, 210};

// Pixels of a BMP that we still read.
inline constexpr std::int64_t kMaxBmpPixels = 30'000'000;

// Grey 0 (black) to 255 (white) of a colour; below 200 is ink.
constexpr int Grey(int red, int green, int blue) { return (299 * red + 587 * green + 114 * blue) / 1000; }
inline constexpr int kInkBelowGrey = 200;

Ink ReadBmpAsInk(const std::string& path);
// The mask grown by one pixel in all eight directions; the input is kept.
ByteArray Dilate(std::span<const std::uint8_t> mask, std::int32_t width, std::int32_t height);
// Ink that moved by at most one pixel counts as unchanged.
Compared Compare(const Ink& oldInk, const Ink& newInk);
Banded WithHeaderBand(std::span<const std::uint8_t> rgb, std::int32_t width, std::int32_t height);
// The banded picture of width x height pixels with its band white and the
// rows below it left for the caller to fill.
Banded BandedCanvas(std::int32_t width, std::int32_t height);

void WriteBmp24(const std::string& path, std::span<const std::uint8_t> rgb, std::int32_t width,
                std::int32_t height, int dpi);
// Ink black, paper white.
void WritePngGray(const std::string& path, std::span<const std::uint8_t> mask, std::int32_t width,
                  std::int32_t height);
// channels 1 (grey) or 3 (RGB).
void WritePngCore(const std::string& path, std::span<const std::uint8_t> pixels, std::int32_t width,
                  std::int32_t height, int channels);

// A buffer size computed in 64 bits, refused above the 32-bit range.
std::int32_t Bytes(std::int64_t size);
void WriteLE(std::span<std::uint8_t> buffer, std::size_t offset, std::int32_t value);
void WriteBE(std::span<std::uint8_t> buffer, std::size_t offset, std::int32_t value);

// Where PNG bytes go: a file written through a 4,096-byte buffer.
class PngStream;
// Length, type, data, and the CRC of type and data.
void WriteChunk(PngStream& stream, std::string_view type, std::span<const std::uint8_t> data);

using CrcTableType = std::array<std::uint32_t, 256>;
CrcTableType BuildCrcTable();
// Built on first use, never changed.
const CrcTableType& CrcTable();
// The CRC-32 of PNG and zlib; pass an earlier result as `running` to go on
// over bytes that follow.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t running = 0);

}  // namespace folioset::Raster
