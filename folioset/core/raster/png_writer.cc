#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "folioset/core/raster/raster.h"
#include "folioset/core/raster/png_stream.h"

namespace folioset::Raster {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Each row behind a filter byte 0 (none).
ByteArray RawImage(std::span<const std::uint8_t> pixels, std::int32_t width, std::int32_t height, int channels) {
  const std::int64_t rowBytes = static_cast<std::int64_t>(width) * channels;
  ByteArray raw(static_cast<std::size_t>(Bytes((rowBytes + 1) * height)));
  for (std::int32_t y = 0; y < height; ++y) {
    std::uint8_t* row = raw.data() + static_cast<std::size_t>(y) * (rowBytes + 1);
    row[0] = 0;
    std::copy_n(pixels.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes, row + 1);
  }
  return raw;
}

// One zlib stream of the whole raw image.
ByteArray Compress(const ByteArray& raw) {
  z_stream zs{};
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("zlib deflateInit2 failed");
  ByteArray out(deflateBound(&zs, static_cast<uLong>(raw.size())));
  zs.next_in = const_cast<Bytef*>(raw.data());
  zs.avail_in = static_cast<uInt>(raw.size());
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    if (zs.total_out == out.size()) out.resize(out.size() * 2);
    zs.next_out = out.data() + zs.total_out;
    zs.avail_out = static_cast<uInt>(out.size() - zs.total_out);
    rc = deflate(&zs, Z_FINISH);
    if (rc != Z_OK && rc != Z_BUF_ERROR && rc != Z_STREAM_END) {
      deflateEnd(&zs);
      throw std::runtime_error("zlib deflate failed");
    }
  }
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

}  // namespace

void WriteChunk(PngStream& stream, std::string_view type, std::span<const std::uint8_t> data) {
  std::uint8_t length[4];
  WriteBE(length, 0, static_cast<std::int32_t>(data.size()));
  std::uint8_t typeBytes[4];
  for (std::size_t i = 0; i < 4; ++i) typeBytes[i] = static_cast<std::uint8_t>(type[i]);
  std::uint8_t crc[4];
  WriteBE(crc, 0, static_cast<std::int32_t>(Crc32(data, Crc32(typeBytes))));
  stream.Write(length);
  stream.Write(typeBytes);
  stream.Write(data);
  stream.Write(crc);
}

void WritePngCore(const std::string& path, std::span<const std::uint8_t> pixels, std::int32_t width,
                  std::int32_t height, int channels) {
  PngStream stream(path);
  stream.Write(kSignature);

  std::uint8_t header[13] = {};
  WriteBE(header, 0, width);
  WriteBE(header, 4, height);
  header[8] = 8;
  header[9] = channels == 1 ? 0 : 2;
  WriteChunk(stream, "IHDR", header);

  WriteChunk(stream, "IDAT", Compress(RawImage(pixels, width, height, channels)));
  WriteChunk(stream, "IEND", {});
  stream.Close();
}

void WritePngGray(const std::string& path, std::span<const std::uint8_t> mask, std::int32_t width,
                  std::int32_t height) {
  ByteArray grey(mask.size());
  for (std::size_t i = 0; i < mask.size(); ++i) grey[i] = mask[i] != 0 ? 0 : 255;
  WritePngCore(path, grey, width, height, 1);
}

}  // namespace folioset::Raster
