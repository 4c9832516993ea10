#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "folioset/core/operation_error.h"
#include "folioset/core/raster/raster.h"
#include "platform/error.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

using Raster::ByteArray;

void PutLE(std::string& s, std::size_t at, std::uint32_t v, int bytes = 4) {
  for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// A BMP as a test wants it: header fields as given, the palette right after a
// 40-byte header, then the rows in file order, each padded to four bytes with
// zero bytes (which would read as black if taken for pixels).
struct Bmp {
  std::int32_t width = 1;
  std::int32_t height = 1;  // as stored; negative for top row first
  int bits = 24;
  std::int32_t compression = 0;
  std::int32_t coloursUsed = 0;
  std::vector<std::uint32_t> palette;  // 0xRRGGBB
  std::string extra;                   // between palette and pixels (bit-field masks)
  // Per file row, per pixel: a palette index or 0xRRGGBB.
  std::vector<std::vector<std::uint32_t>> rows;

  std::string Bytes() const {
    std::string s(54, '\0');
    s[0] = 'B';
    s[1] = 'M';
    for (std::uint32_t c : palette) s += {char(c), char(c >> 8), char(c >> 16), '\0'};
    s += extra;
    const auto offset = static_cast<std::uint32_t>(s.size());
    for (const auto& row : rows) {
      std::string packed;
      if (bits < 8) {
        packed.assign((row.size() * bits + 7) / 8, '\0');
        for (std::size_t x = 0; x < row.size(); ++x) {
          const std::size_t bit = x * bits;
          packed[bit / 8] = char(packed[bit / 8] | (row[x] << (8 - bits - bit % 8)));
        }
      } else {
        for (std::uint32_t v : row) {
          if (bits == 8) packed += char(v);
          else packed += {char(v), char(v >> 8), char(v >> 16)};
          if (bits == 32) packed += '\x5A';  // alpha or junk: ignored
        }
      }
      packed.resize((packed.size() + 3) / 4 * 4, '\0');
      s += packed;
    }
    PutLE(s, 2, static_cast<std::uint32_t>(s.size()));
    PutLE(s, 10, offset);
    PutLE(s, 14, 40);
    PutLE(s, 18, static_cast<std::uint32_t>(width));
    PutLE(s, 22, static_cast<std::uint32_t>(height));
    PutLE(s, 26, 1, 2);
    PutLE(s, 28, static_cast<std::uint32_t>(bits), 2);
    PutLE(s, 30, static_cast<std::uint32_t>(compression));
    PutLE(s, 46, static_cast<std::uint32_t>(coloursUsed));
    return s;
  }
};

Bmp MakeBmp(std::int32_t width, std::int32_t height, int bits) {
  Bmp bmp;
  bmp.width = width;
  bmp.height = height;
  bmp.bits = bits;
  return bmp;
}

constexpr std::uint32_t kWhite = 0xFFFFFF, kBlackRgb = 0x000000;

class RasterBmpReaderTest : public ::testing::Test {
 protected:
  Raster::Ink Read(const std::string& bytes) { return Raster::ReadBmpAsInk(folder.Write("p.bmp", bytes)); }
  std::string ErrorOf(const std::string& bytes) {
    try {
      Read(bytes);
    } catch (const OperationError& e) {
      return e.what();
    }
    return "(no error)";
  }
  std::string Path() { return folder / "p.bmp"; }
  testsupport::TempFolder folder;
};

TEST_F(RasterBmpReaderTest, EveryDepthReadsTheSamePicture) {
  // Two rows of five pixels, top row first in the mask; widths leave padding
  // at every depth.
  const ByteArray want = {1, 0, 0, 1, 1,  //
                          0, 1, 0, 0, 1};
  const std::vector<std::uint32_t> top = {1, 0, 0, 1, 1}, bottom = {0, 1, 0, 0, 1};
  auto colours = [](std::vector<std::uint32_t> row) {
    for (auto& v : row) v = v ? 0x102030 : 0xF0F0F0;
    return row;
  };
  for (int bits : {1, 4, 8, 24, 32}) {
    SCOPED_TRACE(bits);
    Bmp bmp = MakeBmp(5, 2, bits);
    if (bits <= 8) {
      bmp.palette = {kWhite, kBlackRgb};
      bmp.rows = {bottom, top};
    } else {
      bmp.rows = {colours(bottom), colours(top)};
    }
    const Raster::Ink ink = Read(bmp.Bytes());
    EXPECT_EQ(ink.Width, 5);
    EXPECT_EQ(ink.Height, 2);
    EXPECT_EQ(ink.Mask, want);

    // The same picture stored top row first.
    bmp.height = -2;
    std::swap(bmp.rows[0], bmp.rows[1]);
    const Raster::Ink topFirst = Read(bmp.Bytes());
    EXPECT_EQ(topFirst.Height, 2);
    EXPECT_EQ(topFirst.Mask, want);
  }
}

// A page taller than one piece of the reading, in both row orders, with
// colours on both sides of grey 200: every pixel as its grey value says.
TEST_F(RasterBmpReaderTest, ATallPictureIsReadPieceByPieceInBothRowOrders) {
  const std::int32_t width = 517, height = 409;  // rows of 1,552 and 2,068 bytes
  auto colour = [](std::int32_t x, std::int32_t y) -> std::uint32_t {
    const std::uint32_t red = 150 + (x * 7 + y) % 106, green = 170 + (x + 3 * y) % 86, blue = (x * y) % 256;
    return red << 16 | green << 8 | blue;
  };
  ByteArray want(static_cast<std::size_t>(width) * height);
  std::size_t inkCount = 0;
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) {
      const std::uint32_t c = colour(x, y);
      want[static_cast<std::size_t>(y) * width + x] = Raster::Grey(c >> 16, c >> 8 & 0xFF, c & 0xFF) < 200;
      inkCount += want[static_cast<std::size_t>(y) * width + x];
    }
  ASSERT_GT(inkCount, want.size() / 10);
  ASSERT_LT(inkCount, want.size() * 9 / 10);
  for (int bits : {24, 32})
    for (bool topFirst : {false, true}) {
      Bmp bmp = MakeBmp(width, topFirst ? -height : height, bits);
      for (std::int32_t r = 0; r < height; ++r) {
        const std::int32_t y = topFirst ? r : height - 1 - r;
        std::vector<std::uint32_t> row;
        for (std::int32_t x = 0; x < width; ++x) row.push_back(colour(x, y));
        bmp.rows.push_back(row);
      }
      const Raster::Ink ink = Read(bmp.Bytes());
      EXPECT_EQ(ink.Height, height);
      EXPECT_TRUE(ink.Mask == want) << bits << " bits, top first " << topFirst;
    }
}

TEST_F(RasterBmpReaderTest, FourBitsTakeTheHighNibbleFirst) {
  Bmp bmp = MakeBmp(3, 1, 4);
  bmp.palette = {kWhite, kWhite, kBlackRgb};
  bmp.rows = {{2, 1, 2}};
  EXPECT_EQ(Read(bmp.Bytes()).Mask, (ByteArray{1, 0, 1}));
}

TEST_F(RasterBmpReaderTest, GreyTwoHundredIsPaper) {
  struct Case {
    std::uint32_t rgb;
    std::uint8_t ink;
  } cases[] = {
      {0xC8C8C8, 0},  // grey 200
      {0xC7C7C7, 1},  // grey 199
      {0xFF0000, 1},  // red, grey 76
      {0xFFFF00, 0},  // yellow, grey 225
      {0x0000FF, 1},  // blue, grey 29
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rgb);
    for (int bits : {8, 24, 32}) {
      Bmp bmp = MakeBmp(1, 1, bits);
      if (bits == 8) {
        bmp.palette = {c.rgb};
        bmp.rows = {{0}};
      } else {
        bmp.rows = {{c.rgb}};
      }
      EXPECT_EQ(Read(bmp.Bytes()).Mask, ByteArray{c.ink}) << bits;
    }
  }
}

TEST_F(RasterBmpReaderTest, PaletteIndexesBeyondColoursUsedArePaper) {
  // Every entry black; only the stated number of them counts.
  Bmp one = MakeBmp(2, 1, 1);
  one.coloursUsed = 1;
  one.palette = {kBlackRgb, kBlackRgb};
  one.rows = {{0, 1}};
  EXPECT_EQ(Read(one.Bytes()).Mask, (ByteArray{1, 0}));

  Bmp sixteen = MakeBmp(4, 1, 8);
  sixteen.coloursUsed = 16;
  sixteen.palette.assign(256, kBlackRgb);
  sixteen.rows = {{0, 15, 16, 255}};
  EXPECT_EQ(Read(sixteen.Bytes()).Mask, (ByteArray{1, 1, 0, 0}));

  sixteen.coloursUsed = 0;  // all 256
  EXPECT_EQ(Read(sixteen.Bytes()).Mask, (ByteArray{1, 1, 1, 1}));

  sixteen.coloursUsed = 300;  // more than the depth allows: 256
  EXPECT_EQ(Read(sixteen.Bytes()).Mask, (ByteArray{1, 1, 1, 1}));
}

TEST_F(RasterBmpReaderTest, PaletteEntriesPastTheEndOfTheFileAreBlack) {
  // 8 bits, no palette of its own: entry 0 is read from the pixel row itself
  // (blue 1, green and red 255: paper); entry 1 would start at the end of the file.
  Bmp bmp = MakeBmp(1, 1, 8);
  bmp.rows = {{1}};
  std::string bytes = bmp.Bytes();
  bytes[55] = bytes[56] = '\xFF';
  ASSERT_EQ(bytes.size(), 58u);
  EXPECT_EQ(Read(bytes).Mask, ByteArray{1});
  bytes[54] = 0;  // index 0: the entry that was read, paper
  EXPECT_EQ(Read(bytes).Mask, ByteArray{0});
}

TEST_F(RasterBmpReaderTest, BitFieldsAreReadAsBlueGreenRedWhateverTheMasks) {
  Bmp bmp = MakeBmp(2, 1, 32);
  bmp.compression = 3;
  // Masks that would put red in the low byte.
  bmp.extra = std::string("\xFF\0\0\0\0\xFF\0\0\0\0\xFF\0", 12);
  // Cyan has grey 178 (ink), yellow 225 (paper); read with red and blue
  // swapped they would trade places.
  bmp.rows = {{0x00FFFF, 0xFFFF00}};
  EXPECT_EQ(Read(bmp.Bytes()).Mask, (ByteArray{1, 0}));
}

TEST_F(RasterBmpReaderTest, ThirtyMillionPixelsAreReadOneMoreIsRefused) {
  Bmp bmp = MakeBmp(6000, -5000, 1);
  bmp.palette = {kWhite, kBlackRgb};
  std::string bytes = bmp.Bytes();
  bytes.resize(bytes.size() + 752 * 5000, '\0');  // rows of 750 bytes padded to 752
  const Raster::Ink ink = Read(bytes);
  EXPECT_EQ(ink.Mask.size(), 30'000'000u);
  EXPECT_EQ(ink.Mask[0], 0);

  PutLE(bytes, 22, static_cast<std::uint32_t>(-5001));
  EXPECT_EQ(ErrorOf(bytes), "画像が大きすぎます (6000x5001)。--dpi を下げてお試しください。");
}

TEST_F(RasterBmpReaderTest, RefusalsAreWordedWithTheirValues) {
  Bmp good = MakeBmp(2, 2, 24);
  good.rows = {{0, 0}, {0, 0}};
  const std::string base = good.Bytes();  // 54 + 2 x 8 bytes
  auto with = [&](std::size_t at, std::uint32_t v, int bytes = 4) {
    std::string s = base;
    PutLE(s, at, v, bytes);
    return s;
  };
  const std::string p = Path();
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"53 bytes", base.substr(0, 53), "BMP として読めません: " + p},
      {"not BM", "BA" + base.substr(2), "BMP として読めません: " + p},
      {"width 0", with(18, 0), "BMP の寸法が読めません (0x2): " + p},
      {"negative width", with(18, static_cast<std::uint32_t>(-3)), "BMP の寸法が読めません (-3x2): " + p},
      {"height 0", with(22, 0), "BMP の寸法が読めません (2x0): " + p},
      {"lowest height", with(22, 0x80000000u), "BMP の寸法が読めません (2x-2147483648): " + p},
      {"too large, no pixels needed", with(18, 30'000'001).substr(0, 54),
       "画像が大きすぎます (30000001x2)。--dpi を下げてお試しください。"},
      {"run-length", with(30, 1), "圧縮された BMP には未対応です (compression=1): " + p},
      {"compression before depth", [&] {
         std::string s = with(28, 16, 2);
         PutLE(s, 30, 2);
         return s;
       }(),
       "圧縮された BMP には未対応です (compression=2): " + p},
      {"16 bits", with(28, 16, 2), "未対応のビット深度です (16bpp): " + p},
      {"0 bits", with(28, 0, 2), "未対応のビット深度です (0bpp): " + p},
      {"header size 11", with(14, 11), "BMP のヘッダが壊れています: " + p},
      {"header past the file", with(14, static_cast<std::uint32_t>(base.size() - 13)), "BMP のヘッダが壊れています: " + p},
      {"offset inside the header", with(10, 53), "BMP のヘッダが壊れています: " + p},
      {"offset at the end", with(10, static_cast<std::uint32_t>(base.size())), "BMP のヘッダが壊れています: " + p},
      {"one byte short", base.substr(0, base.size() - 1),
       "BMP が途中で切れています（2 行ぶん必要ですが足りません）: " + p},
      {"top first, short", with(22, static_cast<std::uint32_t>(-3)),
       "BMP が途中で切れています（3 行ぶん必要ですが足りません）: " + p},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.bytes), c.message) << c.what;

  // A core-sized header still has its fields read where the longer header keeps them.
  EXPECT_EQ(ErrorOf(with(14, 12)), "(no error)");
}

TEST_F(RasterBmpReaderTest, AMissingFileIsThePlatformsError) {
  try {
    Raster::ReadBmpAsInk(folder / "missing.bmp");
    FAIL() << "no error";
  } catch (const platform::PlatformError& e) {
    EXPECT_EQ(e.Kind(), platform::ErrorKind::NotFound);
  }
}

}  // namespace
}  // namespace folioset
