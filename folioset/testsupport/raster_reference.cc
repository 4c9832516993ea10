/*
 * Plain reference versions: the comparison dilates both masks whole and then walks every pixel.
 * The PNG writer prefixes each row with filter byte 0, deflates everything in one compress2 call,
 * and wraps it in IHDR, IDAT and IEND chunks.
 */
#include "folioset/testsupport/raster_reference.h"

#include <zlib.h>

#include <stdexcept>

namespace folioset::fixture {
namespace {

void Paint(Raster::ByteArray& rgb, std::size_t pixel, Raster::Colour colour) {
  rgb[3 * pixel] = colour.Red;
  rgb[3 * pixel + 1] = colour.Green;
  rgb[3 * pixel + 2] = colour.Blue;
}

// Each chunk is its length, type, data and a CRC, all big-endian. The CRC is taken over the type
// bytes and then continued over the data.
void AppendChunk(std::string& file, const char* type, const Raster::ByteArray& data) {
  std::uint8_t length[4], crc[4];
  const std::uint8_t typeBytes[4] = {std::uint8_t(type[0]), std::uint8_t(type[1]), std::uint8_t(type[2]),
                                     std::uint8_t(type[3])};
  Raster::WriteBE(length, 0, static_cast<std::int32_t>(data.size()));
  Raster::WriteBE(crc, 0, static_cast<std::int32_t>(Raster::Crc32(data, Raster::Crc32(typeBytes))));
  file.append(reinterpret_cast<const char*>(length), 4);
  file.append(type, 4);
  file.append(data.begin(), data.end());
  file.append(reinterpret_cast<const char*>(crc), 4);
}

}  // namespace

Raster::Compared CompareByGrownMasks(const Raster::Ink& oldInk, const Raster::Ink& newInk) {
  const Raster::ByteArray grownOld = Raster::Dilate(oldInk.Mask, oldInk.Width, oldInk.Height);
  const Raster::ByteArray grownNew = Raster::Dilate(newInk.Mask, newInk.Width, newInk.Height);
  // Three bytes per pixel. All three pictures start white (255), so pixels inked in neither mask
  // stay white.
  const std::size_t size = oldInk.Mask.size() * 3;
  Raster::Compared c{Raster::ByteArray(size, 255), Raster::ByteArray(size, 255), Raster::ByteArray(size, 255),
                     oldInk.Width, oldInk.Height, 0, 0};
  for (std::size_t i = 0; i < oldInk.Mask.size(); ++i) {
    const bool a = oldInk.Mask[i] != 0, b = newInk.Mask[i] != 0;
    if (a && b) {
      for (Raster::ByteArray* rgb : {&c.Overlay, &c.OldRgb, &c.NewRgb}) Paint(*rgb, i, Raster::kBlack);
    } else if (b) {
      // Ink only in the new mask counts as changed, drawn blue, only where the grown old mask is
      // empty. Inside the grown old mask it is drawn black and not counted.
      const Raster::Colour colour = grownOld[i] ? Raster::kBlack : Raster::kAddedBlue;
      Paint(c.Overlay, i, colour);
      Paint(c.NewRgb, i, colour);
      c.ChangedPixels += grownOld[i] ? 0 : 1;
    } else if (a) {
      const Raster::Colour colour = grownNew[i] ? Raster::kBlack : Raster::kRemovedRed;
      Paint(c.Overlay, i, colour);
      Paint(c.OldRgb, i, colour);
      c.ChangedPixels += grownNew[i] ? 0 : 1;
    }
  }
  return c;
}

std::string OneShotPng(std::span<const std::uint8_t> pixels, std::int32_t width, std::int32_t height, int channels) {
  const std::size_t rowBytes = static_cast<std::size_t>(width) * channels;
  Raster::ByteArray raw;
  // With one filter byte per row, the raw stream is height × (width × channels + 1) bytes; for
  // example, a 2×2 RGB picture gives 2 × 7 = 14.
  raw.reserve((rowBytes + 1) * height);
  for (std::int32_t y = 0; y < height; ++y) {
    raw.push_back(0);
    const std::uint8_t* row = pixels.data() + y * rowBytes;
    raw.insert(raw.end(), row, row + rowBytes);
  }
  Raster::ByteArray stream(compressBound(static_cast<uLong>(raw.size())));
  uLongf size = static_cast<uLongf>(stream.size());
  if (compress2(stream.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    throw std::runtime_error("compress2 failed");
  stream.resize(size);

  Raster::ByteArray header(13);
  Raster::WriteBE(header, 0, width);
  Raster::WriteBE(header, 4, height);
  // Bit depth 8, colour type 0 for grey or 2 for RGB. Compression, filter and interlace stay 0.
  header[8] = 8;
  header[9] = channels == 1 ? 0 : 2;
  std::string file("\x89PNG\r\n\x1A\n", 8);
  AppendChunk(file, "IHDR", header);
  AppendChunk(file, "IDAT", stream);
  AppendChunk(file, "IEND", {});
  return file;
}

}  // namespace folioset::fixture
