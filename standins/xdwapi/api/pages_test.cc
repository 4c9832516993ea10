/*
 * Exercises the page exports on small temporary documents. Rotation is accepted only in multiples
 * of 90, quarter turns swap the sides, and annotations move with their page. User attributes are
 * kept byte for byte and matched by exact name, and one page of a merged document is written out
 * with its attribute and annotation.
 */
#include <gtest/gtest.h>

#include "standins/xdwapi/api/api_test_fixture.h"

namespace xdwapi::testing {
namespace {

TEST(Pages, RotationTakesQuarterTurnsAndSwapsSides) {
  testsupport::TempFolder folder;
  std::string doc = WriteDoc(folder, "a.xdw", 42000, 29700);
  XdwDocument h = Open(doc, true);
  // The cases run in order on one page, starting at 42000 by 29700 with rotation 0. 90 swaps the
  // sides (rotation 90), 180 keeps them (rotation 270), 270 swaps them back (540 % 360 = 180), and
  // -90 acts as 270 (rotation 90). 0 and 360 change nothing, and 45 and 1 are refused with the
  // page as it was.
  struct Case {
    int degrees;
    bool accepted;
    int width, height, rotation;
  } cases[] = {
      {90, true, 29700, 42000, 90},  {180, true, 29700, 42000, 270}, {270, true, 42000, 29700, 180},
      {-90, true, 29700, 42000, 90}, {0, true, 29700, 42000, 90},    {45, false, 29700, 42000, 90},
      {360, true, 29700, 42000, 90}, {1, false, 29700, 42000, 90},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(XDW_RotatePage(h, 1, c.degrees, nullptr) >= 0, c.accepted) << c.degrees;
    XdwPageInfo info = PageInfo(h, 1);
    EXPECT_EQ(info.width, c.width) << c.degrees;
    EXPECT_EQ(info.height, c.height) << c.degrees;
    EXPECT_EQ(info.rotation, c.rotation) << c.degrees;
  }
  // The document has only one page.
  EXPECT_LT(XDW_RotatePage(h, 2, 90, nullptr), 0);
  XDW_CloseDocumentHandle(h, nullptr);
}

TEST(Pages, AnnotationsTurnWithThePage) {
  testsupport::TempFolder folder;
  std::string doc = WriteDoc(folder, "a.xdw", 10000, 5000);
  XdwDocument h = Open(doc, true);
  AddText(h, 1, 1000, 500, "ab");
  XdwAnnInfo before = Annotation(h, 1, 1);
  ASSERT_GE(XDW_RotatePage(h, 1, 90, nullptr), 0);
  XdwAnnInfo after = Annotation(h, 1, 1);
  // The 90-degree mapping moves the centre to (page height - cy, cx), here with a page height of
  // 5000, and then takes off half the unchanged box.
  int cx = before.x + before.width / 2, cy = before.y + before.height / 2;
  EXPECT_EQ(after.x, 5000 - cy - before.width / 2);
  EXPECT_EQ(after.y, cx - before.height / 2);
  EXPECT_EQ(after.width, before.width);
  XDW_CloseDocumentHandle(h, nullptr);
}

TEST(Pages, UserAttributesAreKeptByteForByte) {
  testsupport::TempFolder folder;
  std::string doc = WriteDoc(folder, "a.xdw", 1000, 1000);
  XdwDocument h = Open(doc, true);
  // The value holds non-ASCII text, an embedded NUL, 0x01 and 0xff. Subtracting 1 from sizeof
  // drops only the literal's own terminator, so the embedded NUL is kept.
  const char raw[] = "{\"dwg\":\"C:\\\\図面\\\\a.dwg\"}\0\x01\xff";
  std::string value(raw, sizeof raw - 1);
  ASSERT_GE(XDW_SetPageUserAttribute(h, 1, "KORVEX_SRC", value.data(), int(value.size()), nullptr), 0);
  ASSERT_GE(XDW_SaveDocument(h, nullptr), 0);
  XDW_CloseDocumentHandle(h, nullptr);

  h = Open(doc, true);
  // A null buffer of size 0 asks for the length alone.
  EXPECT_EQ(XDW_GetPageUserAttribute(h, 1, "KORVEX_SRC", nullptr, 0, nullptr), int(value.size()));
  EXPECT_EQ(PageAttribute(h, 1, "KORVEX_SRC"), value);
  // A lowercase name is not found, so the result is not positive.
  EXPECT_LE(XDW_GetPageUserAttribute(h, 1, "korvex_src", nullptr, 0, nullptr), 0);  // names match exactly
  std::string buffer(4, '\0');
  EXPECT_LT(XDW_GetPageUserAttribute(h, 1, "MISSING", buffer.data(), 4, nullptr), 0);
  EXPECT_LT(XDW_GetPageUserAttribute(h, 2, "KORVEX_SRC", nullptr, 0, nullptr), 0);
  // An empty attribute name is refused.
  EXPECT_LT(XDW_SetPageUserAttribute(h, 1, "", "x", 1, nullptr), 0);
  // A value of zero bytes removes the attribute instead of storing an empty one.
  ASSERT_GE(XDW_SetPageUserAttribute(h, 1, "KORVEX_SRC", nullptr, 0, nullptr), 0);  // no bytes: removed
  EXPECT_LE(XDW_GetPageUserAttribute(h, 1, "KORVEX_SRC", nullptr, 0, nullptr), 0);
  XDW_CloseDocumentHandle(h, nullptr);
}

TEST(Pages, GetPageWritesOnePageWithItsAttributesAndAnnotations) {
  testsupport::TempFolder folder;
  // The last argument becomes the page's user attribute, as the final checks show with "tb".
  std::string a = WriteDoc(folder, "a.xdw", 1000, 1000, "ta"), b = WriteDoc(folder, "b.xdw", 2000, 3000, "tb");
  WString wa = W(a), wb = W(b);
  const XdwChar* in[] = {wa.c_str(), wb.c_str()};
  std::string merged = folder / "m.xdw";
  // In the merged document, page 2 is b's only page.
  ASSERT_GE(XDW_MergeXdwFilesW(in, 2, W(merged).c_str(), nullptr), 0);
  XdwDocument h = Open(merged, true);
  AddText(h, 2, 10, 10, "n");
  std::string out = folder / "p2.xdw";
  // Written while the new annotation is still unsaved, so the output carries it from memory.
  ASSERT_GE(XDW_GetPageW(h, 2, W(out).c_str(), nullptr), 0);
  // The merged document has only two pages.
  EXPECT_LT(XDW_GetPageW(h, 3, W(folder / "p3.xdw").c_str(), nullptr), 0);
  XDW_CloseDocumentHandle(h, nullptr);
  xdwformat::Document page = Read(out).document;
  ASSERT_EQ(page.pages.size(), 1u);
  EXPECT_EQ(page.pages[0].width, 2000);
  EXPECT_EQ(page.pages[0].userAttributes.at(0).value, "tb");
  EXPECT_EQ(page.pages[0].annotations.size(), 1u);
}

}  // namespace
}  // namespace xdwapi::testing
