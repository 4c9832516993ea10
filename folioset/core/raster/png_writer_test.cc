/*
 * Checks the PNG writers by reading their files back. ChunksOf splits a file after the signature.
 * CheckedChunks also requires IHDR, IDAT and IEND in that order with CRCs equal to zlib's crc32.
 * Inflate unpacks the IDAT with zlib. The tests cover header bytes, the grey mapping, filter
 * bytes, byte equality with a one-shot deflate, truncation and exclusive access, size refusal, and
 * Crc32 against zlib.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "folioset/core/operation_error.h"
#include "folioset/core/raster/raster.h"
#include "folioset/testsupport/raster_reference.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

using Raster::ByteArray;

struct Chunk {
  std::string type;
  ByteArray data;
  std::uint32_t crc = 0;
};

std::uint32_t BE(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  // Reads four bytes big-endian, as PNG stores lengths and CRCs.
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<std::uint8_t>(s[at + i]);
  return v;
}

// The chunks of a PNG file, checked against the signature and the file's end.
std::vector<Chunk> ChunksOf(const std::string& file) {
  EXPECT_EQ(file.substr(0, 8), "\x89PNG\r\n\x1A\n");
  std::vector<Chunk> chunks;
  std::size_t at = 8;
  // Each chunk takes 12 bytes besides its data: 4 of length, 4 of type, 4 of CRC.
  while (at + 12 <= file.size()) {
    const std::uint32_t length = BE(file, at);
    // A chunk cut short ends the loop, and the check below then fails on the bytes left over.
    if (at + 12 + length > file.size()) break;
    // The CRC follows the data, at 8 + length bytes from the chunk's start.
    Chunk c{file.substr(at + 4, 4), {}, BE(file, at + 8 + length)};
    c.data.assign(file.begin() + at + 8, file.begin() + at + 8 + length);
    chunks.push_back(c);
    at += 12 + length;
  }
  EXPECT_EQ(at, file.size()) << "bytes after the last whole chunk";
  return chunks;
}

std::uint32_t ZlibCrc(const Chunk& c) {
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(c.type.data()), 4);
  if (!c.data.empty()) crc = crc32(crc, c.data.data(), static_cast<uInt>(c.data.size()));  // null data restarts
  return static_cast<std::uint32_t>(crc);
}

// Inflates one whole zlib stream; fails the test on anything else.
ByteArray Inflate(const ByteArray& stream, std::size_t expected) {
  // Extra room lets output longer than expected show as a longer result.
  ByteArray out(expected + 16);
  z_stream zs{};
  EXPECT_EQ(inflateInit(&zs), Z_OK);
  zs.next_in = const_cast<Bytef*>(stream.data());
  zs.avail_in = static_cast<uInt>(stream.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END);
  EXPECT_EQ(zs.avail_in, 0u) << "bytes after the zlib stream";
  out.resize(zs.total_out);
  inflateEnd(&zs);
  return out;
}

// The file's chunks in the one order we write them, with sound CRCs.
std::vector<Chunk> CheckedChunks(const std::string& path) {
  std::vector<Chunk> chunks = ChunksOf(platform::ReadAllBytes(path));
  std::vector<std::string> types;
  for (const Chunk& c : chunks) {
    types.push_back(c.type);
    EXPECT_EQ(c.crc, ZlibCrc(c)) << c.type;
  }
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  return chunks;
}

TEST(RasterPngWriterTest, OneInkPixelAsGrey) {
  ::testsupport::TempFolder folder;
  const std::string path = folder / "one.png";
  Raster::WritePngGray(path, ByteArray{1}, 1, 1);
  const std::vector<Chunk> chunks = CheckedChunks(path);
  ASSERT_EQ(chunks.size(), 3u);
  // IHDR for 1 × 1: width and height big-endian, bit depth 8, colour type 0.
  EXPECT_EQ(chunks[0].data, (ByteArray{0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0}));
  // One row: filter byte 0, then the ink pixel as 0 (black).
  EXPECT_EQ(Inflate(chunks[1].data, 2), (ByteArray{0, 0}));
  EXPECT_TRUE(chunks[2].data.empty());
  EXPECT_EQ(chunks[2].crc, 0xAE426082u);
}

TEST(RasterPngWriterTest, MaskBytesBecomeBlackOrWhite) {
  ::testsupport::TempFolder folder;
  const std::string path = folder / "mask.png";
  Raster::WritePngGray(path, ByteArray{0, 1, 9, 0, 0, 255}, 3, 2);
  const std::vector<Chunk> chunks = CheckedChunks(path);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].data, (ByteArray{0, 0, 0, 3, 0, 0, 0, 2, 8, 0, 0, 0, 0}));
  // Row {0, 1, 9} becomes 255, 0, 0 and row {0, 0, 255} becomes 255, 255, 0, each after filter
  // byte 0.
  EXPECT_EQ(Inflate(chunks[1].data, 8), (ByteArray{0, 255, 0, 0, 0, 255, 255, 0}));
}

TEST(RasterPngWriterTest, RgbRowsFollowTheirFilterByteInOneIdat) {
  ::testsupport::TempFolder folder;
  const std::string path = folder / "rgb.png";
  // Large enough that the stream outgrows the write buffer several times over.
  const std::int32_t width = 301, height = 207;
  ByteArray rgb(static_cast<std::size_t>(width) * height * 3);
  std::uint32_t seed = 12345;
  for (auto& b : rgb) b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  Raster::WritePngCore(path, rgb, width, height, 3);

  const std::vector<Chunk> chunks = CheckedChunks(path);
  ASSERT_EQ(chunks.size(), 3u);
  // 301 is 1 × 256 + 45; colour type 2 marks RGB.
  EXPECT_EQ(chunks[0].data, (ByteArray{0, 0, 1, 45, 0, 0, 0, 207, 8, 2, 0, 0, 0}));
  // The stream is more than three times the 4,096-byte file buffer, so the buffer is flushed
  // several times.
  EXPECT_GT(chunks[1].data.size(), 4096u * 3);
  // A zlib header for deflate with a 32 KiB window at the default level.
  EXPECT_EQ(chunks[1].data[0], 0x78);
  EXPECT_EQ(chunks[1].data[1], 0x9C);

  ByteArray raw;
  for (std::int32_t y = 0; y < height; ++y) {
    raw.push_back(0);
    // The expected raw image puts filter byte 0 before each row of 301 × 3 bytes.
    raw.insert(raw.end(), rgb.begin() + y * width * 3, rgb.begin() + (y + 1) * width * 3);
  }
  EXPECT_EQ(Inflate(chunks[1].data, raw.size()), raw);
}

// The rows go to deflate one by one: the file must be byte for byte the one
// that deflating the whole raw image at once gives, for pictures whose
// streams are tiny and ones that outgrow any first guess of their size.
TEST(RasterPngWriterTest, FileIsTheOneOfTheWholeRawImageDeflatedAtOnce) {
  ::testsupport::TempFolder folder;
  struct Case {
    std::int32_t width, height;
    int channels;
    bool noise;
  } cases[] = {{1, 1, 1, false}, {997, 701, 1, false}, {640, 480, 3, false}, {401, 333, 3, true}};
  for (const Case& c : cases) {
    const std::size_t rowBytes = static_cast<std::size_t>(c.width) * c.channels;
    ByteArray pixels(rowBytes * c.height);
    std::uint32_t seed = 99;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      const std::size_t x = i % rowBytes / c.channels, y = i / rowBytes;
      // Grid lines every 37 columns and 53 rows plus a diagonal give the picture compressible
      // structure.
      const bool line = x % 37 == 0 || y % 53 == 0 || x == y;
      pixels[i] = c.noise ? static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 16)
                          : static_cast<std::uint8_t>(line ? 1 : 0);
    }
    const std::string path = folder / "p.png";
    std::string want;
    if (c.channels == 1) {
      Raster::WritePngGray(path, pixels, c.width, c.height);
      ByteArray grey(pixels.size());
      // The expected file is built from the mask already mapped to black and white.
      for (std::size_t i = 0; i < pixels.size(); ++i) grey[i] = pixels[i] != 0 ? 0 : 255;
      want = fixture::OneShotPng(grey, c.width, c.height, 1);
    } else {
      Raster::WritePngCore(path, pixels, c.width, c.height, 3);
      want = fixture::OneShotPng(pixels, c.width, c.height, 3);
    }
    EXPECT_TRUE(platform::ReadAllBytes(path) == want) << c.width << "x" << c.height << "x" << c.channels;
  }
}

TEST(RasterPngWriterTest, TruncatesALongerFileAndHoldsItExclusively) {
  ::testsupport::TempFolder folder;
  // The old file's 100,000 bytes would be left behind the new chunks if it were not truncated, and
  // ChunksOf would fail on them.
  const std::string path = folder.Write("old.png", std::string(100000, 'x'));
  Raster::WritePngGray(path, ByteArray{0}, 1, 1);
  EXPECT_EQ(CheckedChunks(path).size(), 3u);

  // The reader allows only other readers, so the writer's exclusive open fails with a sharing
  // violation.
  platform::File reader = platform::File::Open(path, platform::Access::Read, platform::Share::Read,
                                               platform::Disposition::OpenExisting);
  try {
    Raster::WritePngGray(path, ByteArray{0}, 1, 1);
    FAIL() << "written past a reader";
  } catch (const platform::PlatformError& e) {
    EXPECT_EQ(e.Kind(), platform::ErrorKind::SharingViolation);
  }
}

TEST(RasterPngWriterTest, OversizedRawImageIsRefused) {
  ::testsupport::TempFolder folder;
  try {
    // The size check runs in the writer's constructor, before any row is read, so an empty span is
    // enough.
    Raster::WritePngCore(folder / "huge.png", {}, 46341, 46341, 1);  // the pixels are never reached
    FAIL() << "no error";
  } catch (const OperationError& e) {
    EXPECT_STREQ(e.what(), "画像が大きすぎます。--dpi を下げてお試しください。");
  }
}

TEST(RasterCrcTest, IsTheCrcOfPngAndZlib) {
  const std::string iend = "IEND";
  EXPECT_EQ(Raster::Crc32({reinterpret_cast<const std::uint8_t*>(iend.data()), 4}), 0xAE426082u);
  // The CRC of no bytes is 0.
  EXPECT_EQ(Raster::Crc32({}), 0u);
  ByteArray bytes(1000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 13);
  const std::uint32_t whole = Raster::Crc32(bytes);
  EXPECT_EQ(whole, crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
  // The CRC of the first 333 bytes, passed on as the running value over the rest, equals the CRC
  // of the whole.
  EXPECT_EQ(Raster::Crc32(std::span(bytes).subspan(333), Raster::Crc32(std::span(bytes).first(333))), whole);
  const Raster::CrcTableType& table = Raster::CrcTable();
  EXPECT_EQ(table[0], 0u);
  EXPECT_EQ(table[1], 0x77073096u);
  EXPECT_EQ(table[255], 0x2D02EF8Du);
}

}  // namespace
}  // namespace folioset
