/*
 * Builds whole PNG files and chunks on PngRowWriter. WriteChunk frames data as length, type, data
 * and a CRC over type and data. WritePngCore feeds a packed picture row by row. WriteInkPng and
 * WritePngGray turn ink masks into black-on-white grey a row at a time.
 */
#include "folioset/core/raster/ink_rows.h"
#include "folioset/core/raster/png_row_writer.h"
#include "folioset/core/raster/png_stream.h"
#include "folioset/core/raster/raster.h"

namespace folioset::Raster {

void WriteChunk(PngStream& stream, std::string_view type, std::span<const std::uint8_t> data) {
  std::uint8_t length[4];
  WriteBE(length, 0, static_cast<std::int32_t>(data.size()));
  std::uint8_t typeBytes[4];
  // The first four characters of type become the chunk type.
  for (std::size_t i = 0; i < 4; ++i) typeBytes[i] = static_cast<std::uint8_t>(type[i]);
  std::uint8_t crc[4];
  // Passing the type's CRC as the running value makes the CRC cover type then data, as PNG
  // requires.
  WriteBE(crc, 0, static_cast<std::int32_t>(Crc32(data, Crc32(typeBytes))));
  stream.Write(length);
  stream.Write(typeBytes);
  stream.Write(data);
  stream.Write(crc);
}

void WritePngCore(const std::string& path, std::span<const std::uint8_t> pixels, std::int32_t width,
                  std::int32_t height, int channels) {
  PngRowWriter png(path, width, height, channels);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * channels;
  for (std::int32_t y = 0; y < height; ++y) png.AddRow(pixels.data() + static_cast<std::size_t>(y) * rowBytes);
  png.Finish();
}

void WriteInkPng(const std::string& path, InkRows& rows) {
  PngRowWriter png(path, rows.Width(), rows.Height(), 1);
  ByteArray grey(static_cast<std::size_t>(rows.Width()));
  for (std::int32_t y = 0; y < rows.Height(); ++y) {
    rows.ReadRow(grey.data());
    // Any non-zero byte becomes 0 (black ink) and zero becomes 255 (white paper).
    for (std::uint8_t& pixel : grey) pixel = pixel != 0 ? 0 : 255;
    png.AddRow(grey.data());
  }
  png.Finish();
}

void WritePngGray(const std::string& path, std::span<const std::uint8_t> mask, std::int32_t width,
                  std::int32_t height) {
  MaskRows rows(mask, width, height);
  WriteInkPng(path, rows);
}

}  // namespace folioset::Raster
