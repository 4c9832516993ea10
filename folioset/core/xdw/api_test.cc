// Each binding must hand its arguments to the export in their order: many
// neighbours share a type (page and degrees, x and y, page and index), so a
// swap compiles and only the library's answer shows it.
#include "folioset/core/xdw/api.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "folioset/core/xdw/xdw.h"
#include "platform/filesystem.h"
#include "standins/xdwapi/format/file_io.h"
#include "standins/xdwapi/format/one_page.h"
#include "testsupport/temp_folder.h"

namespace folioset::Xdw {
namespace {

// Copies a structure's bytes into 32-bit words so its layout can be compared as a list; sizeof s /
// 4 drops any bytes past the last whole word.
template <typename Structure>
std::vector<std::int32_t> FieldsOf(const Structure& s) {
  std::vector<std::int32_t> fields(sizeof s / 4);
  std::memcpy(fields.data(), &s, sizeof s);
  return fields;
}

TEST(XdwTypes, StructuresStartWithTheirSizesAndFixedValues) {
  // The first word of each structure is its own size in bytes, so 12 means three words. The rest
  // are what a default construction must put there; CreateOption is 32 bytes, eight words, with
  // the third set to 1.
  EXPECT_EQ(FieldsOf(OpenModeEx{}), (std::vector<std::int32_t>{12, 0, 0}));
  EXPECT_EQ(FieldsOf(BinderInitialData{}), (std::vector<std::int32_t>{12, 0, 0}));
  EXPECT_EQ(FieldsOf(CreateOption{}), (std::vector<std::int32_t>{32, 0, 1, 0, 0, 0, 0, 0}));
  // Only the leading size word is checked for these.
  EXPECT_EQ(FieldsOf(ImageOption{}).at(0), 12);
  EXPECT_EQ(FieldsOf(DocInfo{}).at(0), 40);
  EXPECT_EQ(FieldsOf(PageInfo{}).at(0), 32);
  EXPECT_EQ(FieldsOf(AnnInfo{}).at(0), 40);
}

class XdwApi : public ::testing::Test {
 protected:
  // A document whose pages differ in width: 1000, 2000, ... with one tag each.
  std::string Doc(const std::string& name, int pages) {
    xdwformat::Content c = xdwformat::OnePageDocument(1000, 5000, {xdwformat::Line(0, 0, 1000, 5000)});
    xdwformat::Page page = c.document.pages[0];
    // resize copies the template page into every new slot, tag list included, before the loop sets
    // each page apart.
    c.document.pages.resize(pages, page);
    for (int p = 0; p < pages; ++p) {
      // Width 1000 times the page number makes each page recognisable, so a page argument that
      // lands on the wrong page shows as a wrong width.
      c.document.pages[p].width = 1000 * (p + 1);
      // The tag is the file name plus the page number, "a.xdw3" for page 3 of a.xdw, so a read
      // from the wrong page or document shows.
      c.document.pages[p].userAttributes.push_back({"KORVEX_SRC", name + std::to_string(p + 1)});
    }
    std::string path = folder / name;
    xdwformat::WriteFile(path, c);
    return path;
  }
  static PageInfo Page(Handle h, int page) {
    PageInfo info;
    EXPECT_GE(XDW_GetPageInformation(h, page, &info), 0) << page;
    return info;
  }
  static AnnInfo Annotation(Handle h, int page, int index) {
    AnnInfo info;
    // Null parent means top-level annotations of the page.
    EXPECT_GE(XDW_GetAnnotationInformation(h, page, nullptr, index, &info, nullptr), 0) << page << "/" << index;
    return info;
  }
  // The size query, then a read into a buffer of exactly that size.
  template <typename Read>
  static std::string Value(Read read) {
    // The first call with no buffer gives the size; 0 or less reads as an empty value.
    int n = read(nullptr, 0);
    if (n <= 0) return "";
    std::string value(static_cast<std::size_t>(n), '\0');
    // The buffer is exactly n bytes, so the value has no terminator added.
    EXPECT_GE(read(value.data(), n), 0);
    return value;
  }
  static std::string PageTag(Handle h, int page) {
    return Value([&](void* b, int n) { return XDW_GetPageUserAttribute(h, page, "KORVEX_SRC", b, n, nullptr); });
  }
  testsupport::TempFolder folder;
};

TEST_F(XdwApi, PageCallsTakePageThenValue) {
  std::string doc = Doc("a.xdw", 3);
  Handle h = Open(doc, true);
  EXPECT_EQ(Page(h, 2).Width, 2000);
  EXPECT_EQ(PageTag(h, 3), "a.xdw3");
  // 13 is the byte length of the JSON text, with no terminator.
  Check(XDW_SetPageUserAttribute(h, 2, "KORVEX_SRC", "{\"rotate\":90}", 13, nullptr), "XDW_SetPageUserAttribute");
  EXPECT_EQ(PageTag(h, 2), "{\"rotate\":90}");
  // Page 3 is 3000 wide and 5000 high, so after rotating by 90 it is 5000 wide and 3000 high.
  Check(XDW_RotatePage(h, 3, 90, nullptr), "XDW_RotatePage");
  EXPECT_EQ(Page(h, 3).Width, 5000);
  EXPECT_EQ(Page(h, 3).Height, 3000);
  Check(XDW_SaveDocument(h, nullptr), "XDW_SaveDocument");

  std::string one = folder / "p2.xdw";
  // Page 2 is extracted after its tag was replaced, so the extract carries the new tag.
  Check(XDW_GetPageW(h, 2, Wide(one).c_str(), nullptr), "XDW_GetPageW");
  std::string bmp = folder / "p3.bmp";
  ImageOption option;
  option.Dpi = 127;  // 1/100 mm to pixels: divide by 20
  option.Color = 2;
  Check(XDW_ConvertPageToImageFileW(h, 3, Wide(bmp).c_str(), &option), "XDW_ConvertPageToImageFileW");
  XDW_CloseDocumentHandle(h, nullptr);

  std::string picture = folder / "picture.xdw";
  CreateOption create;
  Check(XDW_CreateXdwFromImageFileW(Wide(bmp).c_str(), Wide(picture).c_str(), &create),
        "XDW_CreateXdwFromImageFileW");
  // Only the first `count` inputs, in their order.
  std::string merged = folder / "merged.xdw";
  WString inputs[] = {Wide(one), Wide(picture), Wide(doc)};
  const Char* pointers[] = {inputs[0].c_str(), inputs[1].c_str(), inputs[2].c_str()};
  // A count of 2 leaves doc out, so the merge holds just the extracted page and the picture.
  Check(XDW_MergeXdwFilesW(pointers, 2, Wide(merged).c_str(), nullptr), "XDW_MergeXdwFilesW");
  h = Open(merged, false);
  EXPECT_EQ(Info(h).Pages, 2);
  // Page 1 is the page taken from page 2, with the tag set above.
  EXPECT_EQ(PageTag(h, 1), "{\"rotate\":90}");
  // The picture keeps the rotated page's size through the bitmap: 5000 by 3000 becomes 250 by 150
  // pixels at 127 dpi and converts back to the same size.
  EXPECT_EQ(Page(h, 2).Width, 5000);
  EXPECT_EQ(Page(h, 2).Height, 3000);
  XDW_CloseDocumentHandle(h, nullptr);
}

TEST_F(XdwApi, BinderCallsTakePositionsAndNumberPagesThrough) {
  std::string one = Doc("one.xdw", 1), three = Doc("three.xdw", 3);
  std::string binder = folder / "b.xbd";
  BinderInitialData data;
  Check(XDW_CreateBinderW(Wide(binder).c_str(), &data, nullptr), "XDW_CreateBinderW");
  Handle h = Open(binder, true);
  Check(InsertDocument(h, 1, one), "XDW_InsertDocumentToBinder");
  Check(InsertDocument(h, 1, three), "XDW_InsertDocumentToBinder");  // three, one
  DocInfo info = Info(h);
  EXPECT_EQ(info.Type, 1);
  EXPECT_EQ(info.Documents, 2);
  // Pages count through the binder: three.xdw's 3 plus one.xdw's 1.
  EXPECT_EQ(info.Pages, 4);
  DocInfo first;
  Check(XDW_GetDocumentInformationInBinder(h, 1, &first, nullptr), "XDW_GetDocumentInformationInBinder");
  EXPECT_EQ(first.Pages, 3);
  // Binder-wide page 4 is the first page of the second document, one.xdw.
  EXPECT_EQ(PageTag(h, 4), "one.xdw1");
  // Page 3 is three.xdw's own third page, so it is 3000 wide.
  EXPECT_EQ(Page(h, 3).Width, 3000);

  // 2 is the byte length of "{}".
  Check(XDW_SetUserAttribute(h, "KORVEX_PGN_CFG", "{}", 2, nullptr), "XDW_SetUserAttribute");
  EXPECT_EQ(Value([&](void* b, int n) { return XDW_GetUserAttribute(h, "KORVEX_PGN_CFG", b, n, nullptr); }), "{}");
  // An attribute that was never set reads as size 0 or less.
  EXPECT_LE(XDW_GetUserAttribute(h, "KORVEX_OTHER", nullptr, 0, nullptr), 0);

  std::string out = folder / "out.xdw";
  // Position 2 is one.xdw; it is taken out before the delete shifts positions down.
  Check(XDW_GetDocumentFromBinderW(h, 2, Wide(out).c_str(), nullptr), "XDW_GetDocumentFromBinderW");
  Check(XDW_DeleteDocumentInBinder(h, 1, nullptr), "XDW_DeleteDocumentInBinder");
  EXPECT_EQ(Info(h).Documents, 1);
  // After position 1 is deleted, one.xdw moves to position 1.
  EXPECT_EQ(GetDocName(h, 1, Program::FailedRead::Throws), "one");
  Check(XDW_SaveDocument(h, nullptr), "XDW_SaveDocument");
  XDW_CloseDocumentHandle(h, nullptr);

  h = Open(out, false);
  EXPECT_EQ(Info(h).Pages, 1);
  // The extracted document keeps its page's own tag.
  EXPECT_EQ(PageTag(h, 1), "one.xdw1");
  XDW_CloseDocumentHandle(h, nullptr);
}

TEST_F(XdwApi, AnnotationCallsTakePageThenPositionOrIndex) {
  std::string doc = Doc("a.xdw", 3);
  Handle h = Open(doc, true);
  AnnHandle a = nullptr, b = nullptr;
  // Both annotations go on page 2 with x and y far apart, so a swap of page, x or y shows in the
  // reads below.
  Check(XDW_AddAnnotation(h, kTextAnnotation, 2, 300, 700, nullptr, &a, nullptr), "XDW_AddAnnotation");
  Check(XDW_AddAnnotation(h, kTextAnnotation, 2, 100, 4000, nullptr, &b, nullptr), "XDW_AddAnnotation");
  Program::SetAnnString(h, b, "%Text", "2 / 3");
  EXPECT_EQ(Page(h, 2).Annotations, 2);
  // Index 2 is b, the second one added.
  AnnInfo second = Annotation(h, 2, 2);
  EXPECT_EQ(second.Handle, b);
  EXPECT_EQ(second.X, 100);
  EXPECT_EQ(second.Y, 4000);
  Check(XDW_SetAnnotationPosition(h, a, 400, 900, nullptr), "XDW_SetAnnotationPosition");
  // Index 1 is still a, now at the moved position.
  EXPECT_EQ(Annotation(h, 2, 1).X, 400);
  EXPECT_EQ(Annotation(h, 2, 1).Y, 900);

  // One byte is stored, with no terminator.
  Check(XDW_SetAnnotationUserAttribute(h, b, "KORVEX_PGN", "\x02", 1, nullptr), "XDW_SetAnnotationUserAttribute");
  EXPECT_EQ(Value([&](void* v, int n) { return XDW_GetAnnotationUserAttribute(b, "KORVEX_PGN", v, n, nullptr); }),
            "\x02");
  // a never got the attribute, so the size query gives 0 or less.
  EXPECT_LE(XDW_GetAnnotationUserAttribute(a, "KORVEX_PGN", nullptr, 0, nullptr), 0);
  Check(XDW_RemoveAnnotation(h, a, nullptr), "XDW_RemoveAnnotation");
  // With a removed, b moves up to index 1.
  EXPECT_EQ(Annotation(h, 2, 1).Handle, b);
  Check(XDW_SaveDocument(h, nullptr), "XDW_SaveDocument");
  XDW_CloseDocumentHandle(h, nullptr);

  std::string target = Doc("b.xdw", 3);
  h = Open(target, true);
  // The checks below show what is carried from the saved doc: only page 2's remaining annotation,
  // at its position, and none of the page tags.
  Check(XDW_SucceedAttributeW(h, Wide(doc).c_str(), 0, 4, nullptr), "XDW_SucceedAttributeW");
  EXPECT_EQ(Page(h, 1).Annotations, 0);
  EXPECT_EQ(Page(h, 2).Annotations, 1);
  // That annotation is b, which kept its y of 4000.
  EXPECT_EQ(Annotation(h, 2, 1).Y, 4000);
  EXPECT_EQ(PageTag(h, 2), "b.xdw2");  // page attributes stay the target's
  XDW_CloseDocumentHandle(h, nullptr);
}

}  // namespace
}  // namespace folioset::Xdw
