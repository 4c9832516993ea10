/*
 * Checks WriteBmp24 byte by byte against the BMP layout: header fields, four-byte row padding,
 * bottom-first rows and blue-green-red pixels, and resolution in pixels per metre. It also reads
 * the output back through ReadBmpAsInk, replaces an old file, and refuses oversized pictures
 * before any file exists. Bytes, WriteLE and WriteBE are checked at their edges.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "folioset/core/operation_error.h"
#include "folioset/core/raster/raster.h"
#include "platform/filesystem.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

using Raster::ByteArray;

std::uint32_t LE(const std::string& s, std::size_t at, int bytes = 4) {
  std::uint32_t v = 0;
  // Little-endian: shifts in the bytes from the last one down, so s[at] ends as the lowest byte.
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(s[at + i]);
  return v;
}

TEST(RasterBmpWriterTest, WritesTheHeaderAndPaddedRowsBottomFirst) {
  testsupport::TempFolder folder;
  const std::string path = folder / "out.bmp";
  // One pixel wide, two rows: top (1, 2, 3), bottom (4, 5, 6).
  Raster::WriteBmp24(path, ByteArray{1, 2, 3, 4, 5, 6}, 1, 2, 100);
  const std::string s = platform::ReadAllBytes(path);
  // 54 header bytes plus two rows of 3 bytes each, padded to 4.
  ASSERT_EQ(s.size(), 62u);
  EXPECT_EQ(s.substr(0, 2), "BM");
  struct Field {
    std::size_t at;
    int bytes;
    std::uint32_t value;
  } fields[] = {{2, 4, 62},  {6, 4, 0},  {10, 4, 54},  {14, 4, 40},   {18, 4, 1},    {22, 4, 2}, {26, 2, 1},
                {28, 2, 24}, {30, 4, 0}, {34, 4, 8},   {38, 4, 3937}, {42, 4, 3937}, {46, 4, 0}, {50, 4, 0}};
  for (const Field& f : fields) EXPECT_EQ(LE(s, f.at, f.bytes), f.value) << "byte " << f.at;
  // The bottom pixel (4, 5, 6) comes first as 6, 5, 4 and a zero pad, then the top pixel.
  EXPECT_EQ(s.substr(54), std::string("\x06\x05\x04\x00\x03\x02\x01\x00", 8));
}

TEST(RasterBmpWriterTest, ResolutionIsPixelsPerMetre) {
  testsupport::TempFolder folder;
  struct Case {
    int dpi;
    std::uint32_t perMetre;
  } cases[] = {{100, 3937}, {300, 11811}, {96, 3780}, {0, 0}, {2'000'000'000, 0x7FFFFFFF}};
  for (const Case& c : cases) {
    Raster::WriteBmp24(folder / "r.bmp", ByteArray{0, 0, 0}, 1, 1, c.dpi);
    const std::string s = platform::ReadAllBytes(folder / "r.bmp");
    EXPECT_EQ(LE(s, 38), c.perMetre) << c.dpi;
    EXPECT_EQ(LE(s, 42), c.perMetre) << c.dpi;
  }
}

TEST(RasterBmpWriterTest, ReadsBackAsTheSameInk) {
  testsupport::TempFolder folder;
  // 3 x 2: rows of 9 bytes padded to 12.
  const ByteArray rgb = {0,   0,   0,   255, 255, 255, 211, 47,  47,  //
                         255, 255, 0,   25,  118, 210, 200, 200, 200};
  const std::string path = folder / "back.bmp";
  Raster::WriteBmp24(path, rgb, 3, 2, 150);
  EXPECT_EQ(platform::FileSize(path), 54 + 2 * 12);
  const Raster::Ink ink = Raster::ReadBmpAsInk(path);
  // By their grey values black (0), red (96) and blue (100) read as ink, while white, yellow (225)
  // and grey 200 read as paper.
  EXPECT_EQ(ink, (Raster::Ink{{1, 0, 1, 0, 1, 0}, 3, 2}));
}

// More rows than go out in one piece: every row in its place, padded with zeros.
TEST(RasterBmpWriterTest, ATallPictureIsWrittenRowForRowBottomFirst) {
  testsupport::TempFolder folder;
  const std::int32_t width = 1001, height = 307;  // rows of 3,003 bytes padded to 3,004
  ByteArray rgb(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 31 + i / 7);
  const std::string path = folder / "tall.bmp";
  Raster::WriteBmp24(path, rgb, width, height, 100);
  const std::string file = platform::ReadAllBytes(path);
  ASSERT_EQ(file.size(), 54u + 3004u * height);
  std::string pixels;
  for (std::int32_t y = height - 1; y >= 0; --y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
      pixels += {char(rgb[at + 2]), char(rgb[at + 1]), char(rgb[at])};
    }
    // One zero pad byte brings 3,003 bytes up to 3,004.
    pixels += '\0';
  }
  EXPECT_TRUE(file.substr(54) == pixels);
}

TEST(RasterBmpWriterTest, ReplacesAnExistingFileAsAWhole) {
  testsupport::TempFolder folder;
  const std::string path = folder.Write("old.bmp", std::string(1000, 'x'));
  Raster::WriteBmp24(path, ByteArray{0, 0, 0}, 1, 1, 100);
  // CreateAlways truncates: the 1,000-byte file becomes 54 + 4 bytes.
  EXPECT_EQ(platform::FileSize(path), 58);
}

TEST(RasterBmpWriterTest, SizesBeyondTheThirtyTwoBitRangeAreRefusedBeforeWriting) {
  testsupport::TempFolder folder;
  const std::string path = folder / "huge.bmp";
  // Image sizes of 2.4e9, 2,147,483,648 (a 2,147,483,646-byte row padded up) and 8e9 bytes all
  // exceed INT32_MAX.
  for (auto [width, height] : {std::pair{40000, 20000}, std::pair{715827882, 1}, std::pair{1, 2'000'000'000}}) {
    try {
      Raster::WriteBmp24(path, {}, width, height, 100);  // the pixels are never reached
      FAIL() << width << "x" << height;
    } catch (const OperationError& e) {
      EXPECT_STREQ(e.what(), "画像が大きすぎます。--dpi を下げてお試しください。");
    }
  }
  // Bytes throws before File::Open, so no file is ever created.
  EXPECT_FALSE(platform::Exists(path));
}

TEST(RasterBytesTest, GuardsTheThirtyTwoBitRange) {
  EXPECT_EQ(Raster::Bytes(0), 0);
  EXPECT_EQ(Raster::Bytes(2'147'483'647), 2'147'483'647);
  EXPECT_THROW(Raster::Bytes(2'147'483'648), OperationError);
}

TEST(RasterBytesTest, WritesSignedValuesInBothByteOrders) {
  ByteArray buffer(6, 0xEE);
  Raster::WriteLE(buffer, 1, -2);
  // -2 is written as its two's-complement bytes FE FF FF FF, low byte first; neighbouring bytes
  // stay untouched.
  EXPECT_EQ(buffer, (ByteArray{0xEE, 0xFE, 0xFF, 0xFF, 0xFF, 0xEE}));
  Raster::WriteBE(buffer, 2, 0x01020304);
  EXPECT_EQ(buffer, (ByteArray{0xEE, 0xFE, 0x01, 0x02, 0x03, 0x04}));
}

}  // namespace
}  // namespace folioset
