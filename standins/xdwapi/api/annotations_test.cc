/*
 * Drives the annotation exports end to end on documents written into temporary folders. The tests
 * cover how the text box is sized from the text and font size, which attributes are checked and
 * stored, and where adding is refused. They also cover handles that must survive removals and must
 * belong to their own document. Two tests check how XDW_SucceedAttributeW appends a source
 * document's annotations page by page, including onto a page that was turned.
 */
#include <gtest/gtest.h>

#include "platform/filesystem.h"
#include "standins/xdwapi/api/api_test_fixture.h"
#include "standins/xdwapi/render/text_box.h"

namespace xdwapi::testing {
namespace {

int SetInt(XdwDocument h, XdwAnnotation a, const char* name, std::int32_t v) {
  return XDW_SetAnnotationAttribute(h, a, name, 0, &v, 0, nullptr);
}

TEST(Annotations, TextBoxFollowsTextAndSize) {
  testsupport::TempFolder folder;
  std::string doc = WriteDoc(folder, "a.xdw", 29700, 21000);
  XdwDocument h = Open(doc, true);
  XdwAnnotation a = AddText(h, 1, 1000, 2000, "3 / 12");
  ASSERT_GE(SetInt(h, a, "%FontSize", 70), 0);
  XdwAnnInfo info = Annotation(h, 1, 1);
  EXPECT_EQ(info.handle, a);
  EXPECT_EQ(info.x, 1000);
  EXPECT_EQ(info.y, 2000);
  // 70 * 254 / 72 is 17780 / 72 = 246.9, which integer division truncates to 246.
  std::int32_t em = 70 * 254 / 72;  // 246
  // "3 / 12" is six single-byte characters, and each is counted as half an em: 6 * 246 / 2 = 738
  // wide, one line high.
  EXPECT_EQ(info.width, 6 * em / 2);
  EXPECT_EQ(info.height, em);
  std::string twoLines = "\x82\xa0\x82\xa2\nab";  // two double-byte characters, then two single-byte ones
  ASSERT_GE(XDW_SetAnnotationAttribute(h, a, "%Text", 1, twoLines.c_str(), 0, nullptr), 0);
  info = Annotation(h, 1, 1);
  // The longest line is two double-byte characters at a full em each, which equals four half-ems,
  // so 4 * 246 / 2 = 492. Two lines give 2 * 246 = 492 high.
  EXPECT_EQ(info.width, 4 * em / 2);
  EXPECT_EQ(info.height, 2 * em);
  XDW_CloseDocumentHandle(h, nullptr);
}

TEST(Annotations, AttributesAreCheckedAndStored) {
  testsupport::TempFolder folder;
  std::string doc = WriteDoc(folder, "a.xdw", 29700, 21000);
  XdwDocument h = Open(doc, true);
  XdwAnnotation a = AddText(h, 1, 10, 10, "x");
  std::string font = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";  // ＭＳ ゴシック in cp932
  EXPECT_GE(XDW_SetAnnotationAttribute(h, a, "%FontName", 1, font.c_str(), 0, nullptr), 0);
  EXPECT_GE(SetInt(h, a, "%FontStyle", 2), 0);
  EXPECT_GE(SetInt(h, a, "%BackColor", 0x010101), 0);
  // Each refused call below throws before the list is changed, so none of them adds an attribute.
  EXPECT_LT(SetInt(h, a, "%Text", 5), 0);                                           // wrong value type
  EXPECT_LT(XDW_SetAnnotationAttribute(h, a, "%Unknown", 1, "x", 0, nullptr), 0);  // not an attribute we know
  EXPECT_LT(SetInt(h, a, "%FontSize", 0), 0);
  ASSERT_GE(XDW_SaveDocument(h, nullptr), 0);
  XDW_CloseDocumentHandle(h, nullptr);
  xdwformat::Annotation stored = Read(doc).document.pages[0].annotations.at(0);
  // There are four: %Text from AddText, then %FontName, %FontStyle and %BackColor in the order
  // they were first set. The refused %FontSize is absent.
  ASSERT_EQ(stored.attributes.size(), 4u);
  EXPECT_EQ(stored.attributes[0].name, "%Text");
  EXPECT_EQ(stored.attributes[1].text, font);
  EXPECT_EQ(stored.attributes[2].integer, 2);
}

TEST(Annotations, AddingOutsideThePageOrOfAnotherTypeIsRefused) {
  testsupport::TempFolder folder;
  std::string doc = WriteDoc(folder, "a.xdw", 1000, 500);
  XdwDocument h = Open(doc, true);
  XdwAnnotation a;
  // The page is 1000 wide, so x = 1000 falls just outside the half-open range.
  EXPECT_LT(XDW_AddAnnotation(h, 0x8011, 1, 1000, 0, nullptr, &a, nullptr), 0);
  EXPECT_LT(XDW_AddAnnotation(h, 0x8011, 1, -1, 0, nullptr, &a, nullptr), 0);
  // Any type other than the one AddText uses is refused.
  EXPECT_LT(XDW_AddAnnotation(h, 0x8012, 1, 0, 0, nullptr, &a, nullptr), 0);
  // The document has one page, so page 2 does not resolve.
  EXPECT_LT(XDW_AddAnnotation(h, 0x8011, 2, 0, 0, nullptr, &a, nullptr), 0);
  EXPECT_EQ(PageInfo(h, 1).annotations, 0);
  XDW_CloseDocumentHandle(h, nullptr);
}

TEST(Annotations, HandlesStayValidWhateverElseIsRemoved) {
  testsupport::TempFolder folder;
  std::string doc = WriteDoc(folder, "a.xdw", 29700, 21000);
  XdwDocument h = Open(doc, true);
  XdwAnnotation a1 = AddText(h, 1, 10, 10, "one");
  XdwAnnotation a2 = AddText(h, 1, 20, 20, "two");
  XdwAnnotation a3 = AddText(h, 1, 30, 30, "three");
  ASSERT_GE(XDW_SetAnnotationUserAttribute(h, a3, "KORVEX_PGN", "\x02", 1, nullptr), 0);
  // Collect first, then remove: the later handles must still work.
  ASSERT_GE(XDW_RemoveAnnotation(h, a1, nullptr), 0);
  ASSERT_GE(XDW_SetAnnotationPosition(h, a3, 500, 600, nullptr), 0);
  char kind = 0;
  // With a null buffer and size 0, the call returns the stored value's size, here one byte.
  EXPECT_EQ(XDW_GetAnnotationUserAttribute(a3, "KORVEX_PGN", nullptr, 0, nullptr), 1);
  EXPECT_GE(XDW_GetAnnotationUserAttribute(a3, "KORVEX_PGN", &kind, 1, nullptr), 0);
  EXPECT_EQ(kind, 2);
  // a2 has no such attribute, so the size query gives no positive length.
  EXPECT_LE(XDW_GetAnnotationUserAttribute(a2, "KORVEX_PGN", nullptr, 0, nullptr), 0);
  ASSERT_GE(XDW_RemoveAnnotation(h, a2, nullptr), 0);
  EXPECT_LT(XDW_RemoveAnnotation(h, a1, nullptr), 0);  // already gone
  EXPECT_LT(XDW_SetAnnotationPosition(h, a2, 1, 1, nullptr), 0);
  EXPECT_EQ(PageInfo(h, 1).annotations, 1);
  XdwAnnInfo left = Annotation(h, 1, 1);
  EXPECT_EQ(left.handle, a3);
  EXPECT_EQ(left.x, 500);
  XdwAnnInfo none{};
  none.size = 40;
  // After the removals only one annotation is left, so index 2 is refused.
  EXPECT_LT(XDW_GetAnnotationInformation(h, 1, nullptr, 2, &none, nullptr), 0);
  XDW_CloseDocumentHandle(h, nullptr);
  EXPECT_LT(XDW_GetAnnotationUserAttribute(a3, "KORVEX_PGN", nullptr, 0, nullptr), 0);  // its document is closed
}

TEST(Annotations, AHandleBelongsToItsDocument) {
  testsupport::TempFolder folder;
  std::string doc = WriteDoc(folder, "a.xdw", 29700, 21000);
  std::string other = WriteDoc(folder, "b.xdw", 29700, 21000);
  XdwDocument h = Open(doc, true);
  XdwDocument g = Open(other, true);
  XdwAnnotation a = AddText(h, 1, 10, 10, "one");
  EXPECT_LT(XDW_RemoveAnnotation(g, a, nullptr), 0);
  // A document handle passed where an annotation handle is expected is refused.
  EXPECT_LT(XDW_RemoveAnnotation(h, h, nullptr), 0);  // a document handle is no annotation
  XDW_CloseDocumentHandle(g, nullptr);
  XDW_CloseDocumentHandle(h, nullptr);
}

TEST(Annotations, SucceedAppendsTheSourceAnnotationsPageByPage) {
  testsupport::TempFolder folder;
  std::string src1 = WriteDoc(folder, "s1.xdw", 29700, 21000), src2 = WriteDoc(folder, "s2.xdw", 29700, 21000);
  std::string dst1 = WriteDoc(folder, "d1.xdw", 29700, 21000, "d1"),
              dst2 = WriteDoc(folder, "d2.xdw", 42000, 29700, "d2");
  auto merge = [&](const std::string& a, const std::string& b, const std::string& out) {
    WString wa = W(a), wb = W(b);
    const XdwChar* in[] = {wa.c_str(), wb.c_str()};
    EXPECT_GE(XDW_MergeXdwFilesW(in, 2, W(folder / out).c_str(), nullptr), 0);
    return folder / out;
  };
  std::string source = merge(src1, src2, "source.xdw"), target = merge(dst1, dst2, "target.xdw");

  XdwDocument s = Open(source, true);
  AddText(s, 1, 100, 200, "first");
  XdwAnnotation second = AddText(s, 1, 300, 400, "second");
  ASSERT_GE(XDW_SetAnnotationUserAttribute(s, second, "KORVEX_PGN", "\x01", 1, nullptr), 0);
  AddText(s, 2, 500, 600, "third");
  ASSERT_GE(XDW_SaveDocument(s, nullptr), 0);
  XDW_CloseDocumentHandle(s, nullptr);

  XdwDocument t = Open(target, true);
  AddText(t, 1, 1, 1, "own");
  xdwformat::Content before = Read(target);
  // The same call with 1 instead of 4 as the fourth argument is refused.
  ASSERT_GE(XDW_SucceedAttributeW(t, W(source).c_str(), 0, 4, nullptr), 0);
  EXPECT_LT(XDW_SucceedAttributeW(t, W(source).c_str(), 0, 1, nullptr), 0);
  ASSERT_GE(XDW_SaveDocument(t, nullptr), 0);
  XDW_CloseDocumentHandle(t, nullptr);

  xdwformat::Document after = Read(target).document;
  xdwformat::Document from = Read(source).document;
  ASSERT_EQ(after.pages[0].annotations.size(), 3u);
  // The target's own annotation stays first, and the source's annotations follow it in their
  // original order.
  EXPECT_EQ(after.pages[0].annotations[0].attributes[0].text, "own");
  EXPECT_EQ(after.pages[0].annotations[1], from.pages[0].annotations[0]);
  EXPECT_EQ(after.pages[0].annotations[2], from.pages[0].annotations[1]);
  ASSERT_EQ(after.pages[1].annotations.size(), 1u);
  EXPECT_EQ(after.pages[1].annotations[0], from.pages[1].annotations[0]);
  for (int p = 0; p < 2; ++p) {  // content and page attributes untouched
    EXPECT_EQ(after.pages[p].strokes, before.document.pages[p].strokes);
    EXPECT_EQ(after.pages[p].userAttributes, before.document.pages[p].userAttributes);
    EXPECT_EQ(after.pages[p].width, before.document.pages[p].width);
  }
}

// The rotate command's order: strip the page, turn it, then carry the
// annotations of the unturned copy over and place them itself. Those that now
// lie beyond the narrower side must still arrive, so that the counts match.
TEST(Annotations, SucceedOntoATurnedPageKeepsAnnotationsThatNowLieOutsideIt) {
  // The portrait page is 21000 wide and 29700 high. After the turn it is 29700 by 21000, so y =
  // 27918 lies below the new bottom edge.
  testsupport::TempFolder folder;
  std::string old = WriteDoc(folder, "rotate_old.xdw", 21000, 29700);
  XdwDocument h = Open(old, true);
  AddText(h, 1, 1000, 2000, "note");
  XdwAnnotation number = AddText(h, 1, 9240, 27918, "1 / 3");
  ASSERT_GE(XDW_SetAnnotationUserAttribute(h, number, "KORVEX_PGN", "\x01", 1, nullptr), 0);
  ASSERT_GE(XDW_SaveDocument(h, nullptr), 0);
  XDW_CloseDocumentHandle(h, nullptr);

  std::string turned = folder / "rotate_new.xdw";
  platform::CopyFileNoOverwrite(old, turned);
  h = Open(turned, true);
  XdwAnnotation first = Annotation(h, 1, 1).handle, second = Annotation(h, 1, 2).handle;
  // The handles are collected before either removal, as the earlier test shows they stay valid.
  ASSERT_GE(XDW_RemoveAnnotation(h, first, nullptr), 0);
  ASSERT_GE(XDW_RemoveAnnotation(h, second, nullptr), 0);
  ASSERT_GE(XDW_RotatePage(h, 1, 90, nullptr), 0);
  ASSERT_GE(XDW_SucceedAttributeW(h, W(old).c_str(), 0, 4, nullptr), 0);
  ASSERT_GE(XDW_SaveDocument(h, nullptr), 0);
  XDW_CloseDocumentHandle(h, nullptr);

  h = Open(turned, true);
  XdwPageInfo page = PageInfo(h, 1);
  EXPECT_EQ(page.width, 29700);
  EXPECT_EQ(page.height, 21000);
  ASSERT_EQ(page.annotations, 2);
  XdwAnnInfo carried = Annotation(h, 1, 2);
  EXPECT_EQ(carried.x, 9240);
  EXPECT_EQ(carried.y, 27918);  // below the turned page's bottom edge
  EXPECT_EQ(XDW_GetAnnotationUserAttribute(carried.handle, "KORVEX_PGN", nullptr, 0, nullptr), 1);
  XdwImageOption option{12, 50, 2};
  // The page still converts to an image while a carried annotation lies outside it.
  EXPECT_GE(XDW_ConvertPageToImageFileW(h, 1, W(folder / "p.bmp").c_str(), &option), 0);
  // y = 21000 - height passes RequireOnPage because it stays below 21000 whenever height is
  // positive. x = 13068 is within the 29700 width.
  ASSERT_GE(XDW_SetAnnotationPosition(h, carried.handle, 13068, 21000 - carried.height, nullptr), 0);
  EXPECT_EQ(Annotation(h, 1, 2).y, 21000 - carried.height);
  XDW_CloseDocumentHandle(h, nullptr);
}

}  // namespace
}  // namespace xdwapi::testing
