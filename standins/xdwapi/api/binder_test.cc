/*
 * Exercises the binder calls against an empty binder file that the fixture creates in a temporary
 * folder before each test. Tests insert merged two-page documents, then check counts, names, page
 * order and attributes through the fixture helpers, and some save and reopen the binder to see the
 * changes persist. Document positions are 1-based, and inserting at position N moves the document
 * at N and every one after it back by one.
 */
#include <gtest/gtest.h>

#include "platform/filesystem.h"
#include "standins/xdwapi/api/api_test_fixture.h"
#include "standins/xdwapi/api/result_codes.h"

namespace xdwapi::testing {
namespace {

class Binder : public ::testing::Test {
 protected:
  // An ASSERT in SetUp stops the test before its body runs, so no test ever works on a binder that
  // failed to be created.
  void SetUp() override {
    binder = folder / "b.xbd";
    XdwBinderInitialData data{12, 0, 0};
    ASSERT_GE(XDW_CreateBinderW(W(binder).c_str(), &data, nullptr), 0);
  }
  // A two-page document named by its file.
  std::string TwoPages(const std::string& name, const std::string& tag) {
    // The two pages differ in width (1000 and 2000) and in tag (suffix "1" and "2"), so later
    // checks can tell a document's first page from its second.
    std::string one = WriteDoc(folder, name + "_1.xdw", 1000, 1000, tag + "1");
    std::string two = WriteDoc(folder, name + "_2.xdw", 2000, 1000, tag + "2");
    WString w1 = W(one), w2 = W(two);
    const XdwChar* inputs[] = {w1.c_str(), w2.c_str()};
    std::string out = folder / (name + ".xdw");
    // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions returning
    // void; a failed merge still returns the path.
    EXPECT_GE(XDW_MergeXdwFilesW(inputs, 2, W(out).c_str(), nullptr), 0);
    return out;
  }
  testsupport::TempFolder folder;
  std::string binder;
};

TEST_F(Binder, InsertedDocumentsAreNamedAfterTheirFileAndNumberedThrough) {
  // The binder names each inserted document after its file's base name, with no extension, as the
  // checks of DocName below show.
  std::string a = TwoPages("図面A", "a"), b = TwoPages("Bplan", "b");
  XdwDocument h = Open(binder, true);
  ASSERT_GE(XDW_InsertDocumentToBinder(h, 1, Ansi(a).c_str(), nullptr), 0);
  ASSERT_GE(XDW_InsertDocumentToBinder(h, 1, Ansi(b).c_str(), nullptr), 0);  // before a
  // With two documents, the valid insert positions are 1 to 3 (one past the end), so 4 is refused;
  // 0 is refused because positions start at 1.
  EXPECT_LT(XDW_InsertDocumentToBinder(h, 4, Ansi(a).c_str(), nullptr), 0);
  EXPECT_LT(XDW_InsertDocumentToBinder(h, 0, Ansi(a).c_str(), nullptr), 0);
  XdwDocInfo info = Info(h);
  EXPECT_EQ(info.type, 1);
  EXPECT_EQ(info.documents, 2);
  EXPECT_EQ(info.pages, 4);
  EXPECT_EQ(DocName(h, 1), "Bplan");
  EXPECT_EQ(DocName(h, 2), "図面A");
  // Document b went in front of a, so binder pages 1 and 2 are b's and pages 3 and 4 are a's; page
  // 3 therefore carries tag "a1".
  EXPECT_EQ(PageAttribute(h, 1, "KORVEX_SRC"), "b1");
  EXPECT_EQ(PageAttribute(h, 3, "KORVEX_SRC"), "a1");
  // Page 4 is a's second page, which WriteDoc made 2000 wide.
  EXPECT_EQ(PageInfo(h, 4).width, 2000);
  XdwDocInfo inBinder{};
  // FillInfo refuses a structure whose size field is not sizeof(XdwDocInfo), so the size is set
  // before the call.
  inBinder.size = 40;
  ASSERT_GE(XDW_GetDocumentInformationInBinder(h, 2, &inBinder, nullptr), 0);
  EXPECT_EQ(inBinder.pages, 2);
  // Only positions 1 and 2 exist, so position 3 is refused.
  EXPECT_LT(XDW_GetDocumentInformationInBinder(h, 3, &inBinder, nullptr), 0);
  ASSERT_GE(XDW_SaveDocument(h, nullptr), 0);
  XDW_CloseDocumentHandle(h, nullptr);

  // A read-only reopen shows that the save kept both the page count and the non-ASCII document
  // name.
  h = Open(binder, false);
  EXPECT_EQ(Info(h).pages, 4);
  EXPECT_EQ(DocName(h, 2), "図面A");
  XDW_CloseDocumentHandle(h, nullptr);
}

TEST_F(Binder, NamesNeedTwoCharacters) {
  std::string a = TwoPages("ab", "a");
  XdwDocument h = Open(binder, true);
  ASSERT_GE(XDW_InsertDocumentToBinder(h, 1, Ansi(a).c_str(), nullptr), 0);
  struct Case {
    const char* name;
    bool accepted;
  } cases[] = {{"", false},     {"x", false},   {"図", false},          {"図面", true},
               {"😀x", true},   {"𠮷", true},   {"A-101 平面図", true}};  // counted in UTF-16 units
  // Length is counted in UTF-16 units: "図" is one unit and refused; "𠮷" is one surrogate pair, two
  // units, and accepted; "😀x" is three units.
  for (const Case& c : cases) {
    int rc = XDW_SetDocumentNameInBinderW(h, 1, W(c.name).c_str(), 3, 932, nullptr);
    EXPECT_EQ(rc >= 0, c.accepted) << c.name;
    if (!c.accepted) {
      // A name that is too short must fail with exactly kInvalidArgument, not just any negative
      // code.
      EXPECT_EQ(rc, xdwapi::kInvalidArgument) << c.name;
    }
    if (c.accepted) {
      EXPECT_EQ(DocName(h, 1), c.name);
    }
  }
  // The binder holds one document, so position 2 is refused even with a valid name.
  EXPECT_LT(XDW_SetDocumentNameInBinderW(h, 2, W("ok").c_str(), 3, 932, nullptr), 0);
  XDW_CloseDocumentHandle(h, nullptr);
}

TEST_F(Binder, NameQueryGivesTheLengthThenTheText) {
  std::string a = TwoPages("長い名前の文書", "a");
  XdwDocument h = Open(binder, true);
  ASSERT_GE(XDW_InsertDocumentToBinder(h, 1, Ansi(a).c_str(), nullptr), 0);
  int type = 0;
  // A null buffer of size 0 asks for the length only: "長い名前の文書" has 7 characters.
  int n = XDW_GetDocumentNameInBinderW(h, 1, nullptr, 0, &type, 932, nullptr);
  EXPECT_EQ(n, 7);
  WString small(n, 0);
  EXPECT_LT(XDW_GetDocumentNameInBinderW(h, 1, small.data(), n, &type, 932, nullptr), 0);  // no room for the NUL
  // There is no second document, so even the length query fails.
  EXPECT_LT(XDW_GetDocumentNameInBinderW(h, 2, nullptr, 0, &type, 932, nullptr), 0);
  XDW_CloseDocumentHandle(h, nullptr);
}

TEST_F(Binder, TakingADocumentOutAndPuttingItBackKeepsEverything) {
  std::string a = TwoPages("doc", "a");
  XdwDocument h = Open(binder, true);
  ASSERT_GE(XDW_InsertDocumentToBinder(h, 1, Ansi(a).c_str(), nullptr), 0);
  // The binder gets an attribute of its own, its document gets an annotation on page 2 and a
  // rotation on page 1, and all of it is saved, so the snapshot below holds every kind of edit.
  ASSERT_GE(XDW_SetUserAttribute(h, "BINDER", "1", 1, nullptr), 0);
  AddText(h, 2, 50, 60, "memo");
  ASSERT_GE(XDW_RotatePage(h, 1, 90, nullptr), 0);
  ASSERT_GE(XDW_SaveDocument(h, nullptr), 0);

  std::string out = folder / "out.xdw";
  ASSERT_GE(XDW_GetDocumentFromBinderW(h, 1, W(out).c_str(), nullptr), 0);
  EXPECT_LT(XDW_GetDocumentFromBinderW(h, 1, W(out).c_str(), nullptr), 0);  // the output exists
  // The snapshot is taken after the save and before any removal, so it is the state the round trip
  // must restore.
  xdwformat::Content before = Read(binder);
  ASSERT_GE(XDW_DeleteDocumentInBinder(h, 1, nullptr), 0);
  EXPECT_EQ(Info(h).documents, 0);
  ASSERT_GE(XDW_InsertDocumentToBinder(h, 1, Ansi(out).c_str(), nullptr), 0);
  // A document inserted from "out.xdw" would be named "out", so the original name "doc" is set
  // again for the contents to match.
  ASSERT_GE(XDW_SetDocumentNameInBinderW(h, 1, W("doc").c_str(), 3, 932, nullptr), 0);
  ASSERT_GE(XDW_SaveDocument(h, nullptr), 0);
  XDW_CloseDocumentHandle(h, nullptr);
  // Equal decoded contents show that extraction and reinsertion kept annotation, rotation and
  // attributes.
  EXPECT_EQ(Read(binder), before);
}

// Documents put in front of others and taken out move the pages of the rest;
// a handle must still find its annotation, and one of a removed document none.
TEST_F(Binder, AnnotationHandlesFollowTheirPageWhileDocumentsComeAndGo) {
  std::string a = TwoPages("a", "a");
  XdwDocument h = Open(binder, true);
  // The two copies make document 1 pages 1 to 2 and document 2 pages 3 to 4, so "kept" lies in
  // document 1 and "gone" in document 2.
  ASSERT_GE(XDW_InsertDocumentToBinder(h, 1, Ansi(a).c_str(), nullptr), 0);
  ASSERT_GE(XDW_InsertDocumentToBinder(h, 2, Ansi(a).c_str(), nullptr), 0);
  XdwAnnotation kept = AddText(h, 2, 50, 60, "kept");
  XdwAnnotation gone = AddText(h, 3, 50, 60, "gone");
  ASSERT_GE(XDW_SaveDocument(h, nullptr), 0);
  std::string annotated = folder / "annotated.xdw";
  // The extracted copy of document 2 carries the "gone" annotation on its first page, for the
  // reinsertion below.
  ASSERT_GE(XDW_GetDocumentFromBinderW(h, 2, W(annotated).c_str(), nullptr), 0);
  // Twenty two-page documents in front add 40 pages: "kept" moves from page 2 to page 42, and the
  // two original documents become 21 and 22.
  for (int i = 0; i < 20; ++i) ASSERT_GE(XDW_InsertDocumentToBinder(h, 1, Ansi(a).c_str(), nullptr), 0);
  ASSERT_GE(XDW_DeleteDocumentInBinder(h, 22, nullptr), 0);  // the one holding "gone"

  EXPECT_GE(XDW_SetAnnotationPosition(h, kept, 70, 80, nullptr), 0);
  EXPECT_EQ(Annotation(h, 42, 1).x, 70);
  // The handle of an annotation whose document was deleted is refused for moving and for removal
  // alike.
  EXPECT_LT(XDW_SetAnnotationPosition(h, gone, 70, 80, nullptr), 0);
  EXPECT_LT(XDW_RemoveAnnotation(h, gone, nullptr), 0);

  // A document that comes in with annotations: its handles work at once.
  ASSERT_GE(XDW_InsertDocumentToBinder(h, 1, Ansi(annotated).c_str(), nullptr), 0);
  // The brought-in document went to position 1, so its annotation sits on page 1; "kept" moves 2
  // more pages, to 44.
  XdwAnnotation brought = Annotation(h, 1, 1).handle;
  EXPECT_GE(XDW_SetAnnotationPosition(h, brought, 90, 95, nullptr), 0);
  EXPECT_GE(XDW_RemoveAnnotation(h, brought, nullptr), 0);
  EXPECT_EQ(PageInfo(h, 1).annotations, 0);
  EXPECT_EQ(Annotation(h, 44, 1).x, 70);
  XDW_CloseDocumentHandle(h, nullptr);
}

TEST_F(Binder, BinderCallsOnADocumentAndDocumentsInsideBindersAreRefused) {
  std::string a = TwoPages("doc", "a");
  XdwDocument d = Open(a, true);
  // A handle on a plain document is refused for every binder call.
  EXPECT_LT(XDW_InsertDocumentToBinder(d, 1, Ansi(a).c_str(), nullptr), 0);
  EXPECT_LT(XDW_DeleteDocumentInBinder(d, 1, nullptr), 0);
  EXPECT_LT(XDW_SetDocumentNameInBinderW(d, 1, W("xx").c_str(), 3, 932, nullptr), 0);
  XDW_CloseDocumentHandle(d, nullptr);
  XdwDocument h = Open(binder, true);
  EXPECT_LT(XDW_InsertDocumentToBinder(h, 1, Ansi(binder).c_str(), nullptr), 0);  // no binder in a binder
  EXPECT_LT(XDW_InsertDocumentToBinder(h, 1, Ansi(folder / "missing.xdw").c_str(), nullptr), 0);
  // Neither refused insertion left a document behind.
  EXPECT_EQ(Info(h).documents, 0);
  XDW_CloseDocumentHandle(h, nullptr);
}

}  // namespace
}  // namespace xdwapi::testing
