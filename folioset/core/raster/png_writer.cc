#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "folioset/core/raster/raster.h"
#include "folioset/core/raster/png_stream.h"

namespace folioset::Raster {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// One zlib stream of the raw image: each row behind its filter byte 0 (none),
// fed to deflate where it lies, without a copy of the whole image. The
// compressed bytes go to a buffer that grows as needed: a page's stream is a
// small part of the raw image's size. `rowAt(y)` gives row y's bytes.
template <typename RowAt>
ByteArray CompressRows(std::int32_t height, std::size_t rowBytes, RowAt rowAt) {
  z_stream zs{};
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("zlib deflateInit2 failed");
  struct Ender {
    z_stream& zs;
    ~Ender() { deflateEnd(&zs); }
  } ender{zs};
  ByteArray out(std::size_t{64} * 1024);
  auto feed = [&](const std::uint8_t* bytes, std::size_t size, int flush) {
    zs.next_in = const_cast<Bytef*>(bytes);
    zs.avail_in = static_cast<uInt>(size);
    for (;;) {
      if (zs.total_out == out.size()) out.resize(out.size() * 2);
      zs.next_out = out.data() + zs.total_out;
      zs.avail_out = static_cast<uInt>(out.size() - zs.total_out);
      const int rc = deflate(&zs, flush);
      if (rc == Z_STREAM_END) return;
      if (rc != Z_OK && rc != Z_BUF_ERROR) throw std::runtime_error("zlib deflate failed");
      if (flush != Z_FINISH && zs.avail_out != 0) return;  // all taken in
    }
  };
  static constexpr std::uint8_t kNoFilter = 0;
  for (std::int32_t y = 0; y < height; ++y) {
    feed(&kNoFilter, 1, Z_NO_FLUSH);
    feed(rowAt(y), rowBytes, Z_NO_FLUSH);
  }
  feed(nullptr, 0, Z_FINISH);
  out.resize(zs.total_out);
  return out;
}

void WritePng(PngStream& stream, std::int32_t width, std::int32_t height, int channels,
              const ByteArray& compressed) {
  stream.Write(kSignature);

  std::uint8_t header[13] = {};
  WriteBE(header, 0, width);
  WriteBE(header, 4, height);
  header[8] = 8;
  header[9] = channels == 1 ? 0 : 2;
  WriteChunk(stream, "IHDR", header);

  WriteChunk(stream, "IDAT", compressed);
  WriteChunk(stream, "IEND", {});
  stream.Close();
}

// The raw image's size, filter bytes included, within the buffer-size guard.
std::size_t RowBytesOfGuardedImage(std::int32_t width, std::int32_t height, int channels) {
  const std::int64_t rowBytes = static_cast<std::int64_t>(width) * channels;
  Bytes((rowBytes + 1) * height);
  return static_cast<std::size_t>(rowBytes);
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
  const std::size_t rowBytes = RowBytesOfGuardedImage(width, height, channels);
  // Opened before compressing, so that a file held by another program is
  // refused before the work.
  PngStream stream(path);
  WritePng(stream, width, height, channels, CompressRows(height, rowBytes, [&](std::int32_t y) {
             return pixels.data() + static_cast<std::size_t>(y) * rowBytes;
           }));
}

void WritePngGray(const std::string& path, std::span<const std::uint8_t> mask, std::int32_t width,
                  std::int32_t height) {
  const std::size_t rowBytes = RowBytesOfGuardedImage(width, height, 1);
  PngStream stream(path);
  ByteArray grey(rowBytes);
  WritePng(stream, width, height, 1, CompressRows(height, rowBytes, [&](std::int32_t y) {
             const std::uint8_t* row = mask.data() + static_cast<std::size_t>(y) * rowBytes;
             for (std::size_t x = 0; x < rowBytes; ++x) grey[x] = row[x] != 0 ? 0 : 255;
             return grey.data();
           }));
}

}  // namespace folioset::Raster
