/*
 * Checks that a page converts to an uncompressed 24-bit BMP of the expected pixel size and that
 * bad options or an existing output fail without writing. It also checks that a document made from
 * a bitmap takes its page size from the pixels and resolution and renders back to the same pixels.
 */
#include <gtest/gtest.h>

#include "platform/filesystem.h"
#include "standins/xdwapi/api/api_test_fixture.h"
#include "standins/xdwapi/render/bmp_picture.h"

namespace xdwapi::testing {
namespace {

int Convert(XdwDocument h, int page, const std::string& out, int dpi, int mode) {
  XdwImageOption option{12, dpi, mode};
  return XDW_ConvertPageToImageFileW(h, page, W(out).c_str(), &option);
}

TEST(Images, PagesRenderToUncompressedBitmapsOfTheRightSize) {
  testsupport::TempFolder folder;
  std::string doc = WriteDoc(folder, "a.xdw", 42000, 29700);
  XdwDocument h = Open(doc, false);
  std::string out = folder / "p.bmp";
  ASSERT_GE(Convert(h, 1, out, 100, 2), 0);
  std::string bmp = platform::ReadAllBytes(out);
  // Byte 28 of a BMP is the bits-per-pixel field of its info header, so 24 means three bytes per
  // pixel and no palette.
  EXPECT_EQ(bmp[28], 24);
  std::optional<xdwrender::Picture> pic = xdwrender::DecodeBmp(bmp);
  ASSERT_TRUE(pic);
  // With 2540 units per inch, as the next test's formula uses, 42000 units at 100 dpi is 1653.5
  // pixels, which rounds to 1654, and 29700 units is 1169.29 pixels, which gives 1169.
  EXPECT_EQ(pic->width, 1654);
  EXPECT_EQ(pic->height, 1169);
  EXPECT_LT(Convert(h, 1, out, 100, 2), 0);  // the output exists
  // The colour mode must be 0 to 2, the dpi must be at least 10, and the document has only one
  // page.
  EXPECT_LT(Convert(h, 1, folder / "bad.bmp", 100, 3), 0);
  EXPECT_LT(Convert(h, 1, folder / "bad.bmp", 0, 2), 0);
  EXPECT_LT(Convert(h, 2, folder / "bad.bmp", 100, 2), 0);
  // None of the refused calls left a partial output behind.
  EXPECT_FALSE(platform::Exists(folder / "bad.bmp"));

  std::string again = folder / "q.bmp";
  ASSERT_GE(Convert(h, 1, again, 100, 2), 0);
  EXPECT_EQ(platform::ReadAllBytes(again), bmp);  // deterministic
  XDW_CloseDocumentHandle(h, nullptr);
}

TEST(Images, ADocumentFromABitmapIsSizedByItsPixelsAndResolution) {
  testsupport::TempFolder folder;
  // At 100 dpi this page becomes 1169 by 827 pixels.
  std::string doc = WriteDoc(folder, "a.xdw", 29700, 21000);
  XdwDocument h = Open(doc, false);
  std::string bmp = folder / "page.bmp";
  ASSERT_GE(Convert(h, 1, bmp, 100, 2), 0);
  XDW_CloseDocumentHandle(h, nullptr);

  XdwCreateOption option{32, {0, 1, 0, 0, 0, 0, 0}};
  std::string made = folder / "made.xdw";
  ASSERT_GE(XDW_CreateXdwFromImageFileW(W(bmp).c_str(), W(made).c_str(), &option), 0);
  EXPECT_LT(XDW_CreateXdwFromImageFileW(W(bmp).c_str(), W(made).c_str(), &option), 0);
  // The input is a document, not a bitmap, so it cannot be decoded as a picture.
  EXPECT_LT(XDW_CreateXdwFromImageFileW(W(doc).c_str(), W(folder / "x.xdw").c_str(), &option), 0);
  h = Open(made, false);
  EXPECT_EQ(Info(h).pages, 1);
  XdwPageInfo info = PageInfo(h, 1);
  // The trip through pixels is not exact: 1169 pixels gives (2969260 + 50) / 100 = 29693 units
  // rather than 29700, and 827 pixels gives 21006 units rather than 21000.
  EXPECT_EQ(info.width, (1169 * 2540 + 50) / 100);
  EXPECT_EQ(info.height, (827 * 2540 + 50) / 100);
  std::string back = folder / "back.bmp";
  ASSERT_GE(Convert(h, 1, back, 100, 2), 0);
  XDW_CloseDocumentHandle(h, nullptr);
  EXPECT_EQ(xdwrender::DecodeBmp(platform::ReadAllBytes(back))->rgb,
            xdwrender::DecodeBmp(platform::ReadAllBytes(bmp))->rgb);
}

}  // namespace
}  // namespace xdwapi::testing
