/*
 * Tests the renderer and the BMP codec together. They check pixel sizes against hand-worked cases,
 * where a stroke lands before and after a 90-degree turn, and that rendering repeats exactly. They
 * also check the bit depth each colour mode writes, a full trip from BMP to page to raster, and
 * that truncated or damaged bitmaps are refused or read without crashing.
 */
#include "standins/xdwapi/render/page_bitmap.h"

#include <gtest/gtest.h>

#include "standins/xdwapi/format/one_page.h"
#include "standins/xdwapi/render/bmp_picture.h"

namespace xdwrender {
namespace {

// Ink is judged by the red byte alone: anything but white's 0xff counts.
bool Ink(const Raster& r, int x, int y) { return r.rgb[(std::size_t(y) * r.width + x) * 3] != '\xff'; }

TEST(PageBitmap, PixelSizeFollowsPageSizeAndResolution) {
  struct Case {
    std::int32_t length, dpi, pixels;
  } cases[] = {{29700, 100, 1169}, {42000, 100, 1654}, {21000, 300, 2480}, {1, 100, 1}, {2540, 50, 50}};
  for (const Case& c : cases) EXPECT_EQ(PixelsOf(c.length, c.dpi), c.pixels) << c.length << "@" << c.dpi;
}

TEST(PageBitmap, StrokesLandWhereTheyAreAndTurnWithThePage) {
  // A short horizontal line near the top-left corner of a 100 x 50 mm page.
  xdwformat::Page page = xdwformat::OnePageDocument(10000, 5000, {xdwformat::Line(500, 500, 2500, 500)}).document.pages[0];
  Raster flat = *RenderPage(page, 100);
  // (1000000 + 1270) / 2540 = 394 and (500000 + 1270) / 2540 = 197.
  ASSERT_EQ(flat.width, 394);
  ASSERT_EQ(flat.height, 197);
  EXPECT_TRUE(Ink(flat, 40, 19));  // 5 mm down is row 19.69
  EXPECT_FALSE(Ink(flat, 40, 100));
  page.rotation = 90;
  // Turning swaps the shown size, so the stored width and height are swapped with it.
  std::swap(page.width, page.height);
  Raster turned = *RenderPage(page, 100);
  ASSERT_EQ(turned.width, 197);
  ASSERT_EQ(turned.height, 394);
  // At 90 degrees x' = h0 - y = 5000 - 500 = 4500, which is column 177. y' runs from x = 500 to
  // 2500, rows 19 to 98.
  EXPECT_TRUE(Ink(turned, 177, 40));  // near the top-left corner before, near the top-right now
  EXPECT_FALSE(Ink(turned, 20, 40));
}

TEST(PageBitmap, SamePageSamePixels) {
  xdwformat::Content doc = xdwformat::OnePageDocument(29700, 21000, {xdwformat::Line(0, 0, 29700, 21000)});
  xdwformat::Annotation note;
  note.x = 1000;
  note.y = 1000;
  note.width = 500;
  note.height = 300;
  note.attributes.push_back({"%Text", xdwformat::ValueType::String, 0, "12"});
  doc.document.pages[0].annotations.push_back(note);
  Raster a = *RenderPage(doc.document.pages[0], 100), b = *RenderPage(doc.document.pages[0], 100);
  EXPECT_EQ(a.rgb, b.rgb);
  doc.document.pages[0].annotations[0].attributes[0].text = "13";
  // Changing one byte picks another glyph hash, so the ink must differ.
  EXPECT_NE(RenderPage(doc.document.pages[0], 100)->rgb, a.rgb);  // other text, other ink
}

TEST(PageBitmap, ColourModesGiveTheirBitDepth) {
  // 2540 units at 100 dpi give a 100 x 100 raster with a black diagonal.
  Raster r = *RenderPage(xdwformat::OnePageDocument(2540, 2540, {xdwformat::Line(0, 0, 2540, 2540)}).document.pages[0], 100);
  struct Case {
    ColourMode mode;
    int bits;
  } cases[] = {{ColourMode::Colour, 24}, {ColourMode::Grey, 8}, {ColourMode::BlackAndWhite, 1}};
  for (const Case& c : cases) {
    std::string bmp = EncodeBmp(r, 100, c.mode);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // Offset 28 is the bits-per-pixel field.
    EXPECT_EQ(static_cast<unsigned char>(bmp[28]), c.bits);
    std::optional<Picture> back = DecodeBmp(bmp);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 100);
    EXPECT_EQ(back->height, 100);
    // The 3937 pixels per metre that EncodeBmp writes read back as 100 dpi.
    EXPECT_EQ(back->dpiX, 100);
    EXPECT_EQ(back->rgb, r.rgb) << c.bits;  // black ink on white survives every depth
  }
}

TEST(BmpPicture, PagesFromPicturesRenderBackToTheSamePixels) {
  Raster r;
  r.width = 37;
  r.height = 23;
  // The bytes wrap around to give varied colours. The odd width of 37 leaves 111 bytes of pixels
  // in each 112-byte row, so the padding path is exercised.
  for (int i = 0; i < r.width * r.height; ++i) r.rgb += std::string{char(i * 7), char(i * 13), char(i * 29)};
  std::string bmp = EncodeBmp(r, 150, ColourMode::Colour);
  std::optional<xdwformat::Page> page = PageOfPicture(*DecodeBmp(bmp));
  ASSERT_TRUE(page);
  // Rounded to the nearest unit: (93980 + 75) / 150 = 627 and (58420 + 75) / 150 = 389.
  EXPECT_EQ(page->width, (37 * 2540 + 75) / 150);
  EXPECT_EQ(page->height, (23 * 2540 + 75) / 150);
  // Rendering at the same dpi turns 627 back into 37 pixels, and each pixel centre samples its own
  // source pixel.
  Raster back = *RenderPage(*page, 150);
  EXPECT_EQ(back.width, 37);
  EXPECT_EQ(back.height, 23);
  EXPECT_EQ(back.rgb, r.rgb);
}

TEST(BmpPicture, RefusesBrokenBitmapsWithoutCrashing) {
  Raster r;
  r.width = 5;
  r.height = 3;
  r.rgb.assign(45, '\x10');
  for (ColourMode mode : {ColourMode::Colour, ColourMode::Grey, ColourMode::BlackAndWhite}) {
    std::string bmp = EncodeBmp(r, 96, mode);
    // Every shorter prefix lacks at least the last pixel row, so each one must be refused.
    for (std::size_t n = 0; n < bmp.size(); ++n) EXPECT_FALSE(DecodeBmp(bmp.substr(0, n))) << n;
    for (std::size_t i = 0; i < bmp.size(); ++i)
      for (unsigned char v : {0x00, 0xff, 0x80}) {
        // Each byte is set in turn to zero, all ones and the high bit alone, which reaches every
        // header field.
        std::string damaged = bmp;
        damaged[i] = static_cast<char>(v);
        DecodeBmp(damaged);  // any answer, never a crash
      }
  }
}

}  // namespace
}  // namespace xdwrender
