/*
 * Tests how single documents are opened, read, edited, saved and merged, and how binders are
 * created, through the exported calls, each test in its own temporary folder. Files come from
 * WriteDoc and are checked either through a handle or by decoding them with Read and comparing the
 * format structures. Several tests compare the raw bytes before and after, to show that a refused
 * call or an unsaved edit never reaches the file.
 */
#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/filesystem.h"
#include "standins/xdwapi/api/api_test_fixture.h"
#include "standins/xdwapi/format/codec.h"

namespace xdwapi::testing {
namespace {

TEST(Documents, OpenReportsPagesAndKind) {
  testsupport::TempFolder folder;
  std::string doc = WriteDoc(folder, "図面.xdw", 42000, 29700);
  XdwDocument h = Open(doc, false);
  XdwDocInfo info = Info(h);
  EXPECT_EQ(info.pages, 1);
  // FillInfo reports type 1 only for a binder, so a plain document must report something else.
  EXPECT_NE(info.type, 1);
  XdwPageInfo page = PageInfo(h, 1);
  EXPECT_EQ(page.width, 42000);
  EXPECT_EQ(page.height, 29700);
  EXPECT_EQ(page.annotations, 0);
  XdwPageInfo none{};
  none.size = 32;
  // The document has one page, so page 2 lies past the end and page 0 before the start.
  EXPECT_LT(XDW_GetPageInformation(h, 2, &none), 0);
  EXPECT_LT(XDW_GetPageInformation(h, 0, &none), 0);
  EXPECT_GE(XDW_CloseDocumentHandle(h, nullptr), 0);
  EXPECT_LT(XDW_GetDocumentInformation(h, &info), 0);  // a closed handle is refused, not followed
  // Closing the same handle a second time is refused too.
  EXPECT_LT(XDW_CloseDocumentHandle(h, nullptr), 0);
}

TEST(Documents, OpenRefusesBadArgumentsAndFiles) {
  testsupport::TempFolder folder;
  std::string doc = WriteDoc(folder, "a.xdw", 1000, 1000);
  XdwDocument h = nullptr;
  // wrongSize carries a different size field from wrongOption; wrongOption carries option 2, while
  // the open accepts only 0 and 1.
  XdwOpenModeEx wrongSize{8, 0, 0}, wrongOption{12, 2, 0};
  EXPECT_LT(XDW_OpenDocumentHandleW(W(doc).c_str(), &h, &wrongSize), 0);
  EXPECT_LT(XDW_OpenDocumentHandleW(W(doc).c_str(), &h, &wrongOption), 0);
  EXPECT_LT(TryOpen(folder / "missing.xdw", false), 0);
  // Text that does not decode is refused, and so is an empty file opened for editing.
  EXPECT_LT(TryOpen(folder.Write("text.xdw", "not a document"), false), 0);
  EXPECT_LT(TryOpen(folder.Write("empty.xdw", ""), true), 0);
}

// A named edit, run on a read-only handle to check its refusal.
struct EditCall {
  const char* name;
  int (*call)(XdwDocument);
};

int SetPageAttr(XdwDocument h) { return XDW_SetPageUserAttribute(h, 1, "K", "v", 1, nullptr); }
int Rotate(XdwDocument h) { return XDW_RotatePage(h, 1, 90, nullptr); }
int SetDocAttr(XdwDocument h) { return XDW_SetUserAttribute(h, "K", "v", 1, nullptr); }
int Add(XdwDocument h) {
  XdwAnnotation a;
  return XDW_AddAnnotation(h, 0x8011, 1, 10, 10, nullptr, &a, nullptr);
}
int Save(XdwDocument h) { return XDW_SaveDocument(h, nullptr); }

TEST(Documents, ReadOnlyHandleRefusesEveryEdit) {
  testsupport::TempFolder folder;
  std::string doc = WriteDoc(folder, "a.xdw", 1000, 1000);
  std::string before = platform::ReadAllBytes(doc);
  for (EditCall e : {EditCall{"page attribute", SetPageAttr}, EditCall{"rotate", Rotate},
                     EditCall{"document attribute", SetDocAttr}, EditCall{"add annotation", Add},
                     EditCall{"save", Save}}) {
    // A fresh read-only handle for each edit, so a refusal of one cannot come from an earlier
    // call.
    XdwDocument h = Open(doc, false);
    EXPECT_LT(e.call(h), 0) << e.name;
    XDW_CloseDocumentHandle(h, nullptr);
  }
  // Refused edits, save among them, left the file byte for byte as it was.
  EXPECT_EQ(platform::ReadAllBytes(doc), before);
}

TEST(Documents, EditsReachTheFileOnlyThroughSave) {
  testsupport::TempFolder folder;
  std::string doc = WriteDoc(folder, "a.xdw", 1000, 2000);
  std::string before = platform::ReadAllBytes(doc);

  XdwDocument h = Open(doc, true);
  ASSERT_GE(XDW_RotatePage(h, 1, 90, nullptr), 0);
  ASSERT_GE(XDW_SetPageUserAttribute(h, 1, "K", "v", 1, nullptr), 0);
  // The page was made 1000 by 2000, so after a 90-degree rotation it reports a width of 2000.
  EXPECT_EQ(PageInfo(h, 1).width, 2000);  // the handle sees its own edits
  XDW_CloseDocumentHandle(h, nullptr);
  EXPECT_EQ(platform::ReadAllBytes(doc), before);  // discarded

  h = Open(doc, true);
  ASSERT_GE(XDW_SetPageUserAttribute(h, 1, "K", "v", 1, nullptr), 0);
  ASSERT_GE(XDW_SaveDocument(h, nullptr), 0);
  ASSERT_GE(XDW_SetPageUserAttribute(h, 1, "L", "w", 1, nullptr), 0);  // after the save: discarded again
  XDW_CloseDocumentHandle(h, nullptr);
  xdwformat::Page page = Read(doc).document.pages[0];
  // Only the attribute set before the save reached the file.
  ASSERT_EQ(page.userAttributes.size(), 1u);
  EXPECT_EQ(page.userAttributes[0].value, "v");
  EXPECT_EQ(platform::ListDirectory(folder.Path()).size(), 1u);  // no temporary file left beside it
}

TEST(Documents, AHolderKeepsEditorsOutAndSavesFromLanding) {
  testsupport::TempFolder folder;
  std::string doc = WriteDoc(folder, "held.xdw", 1000, 1000);
  std::string before = platform::ReadAllBytes(doc);
  {
    platform::File viewer =
        platform::File::Open(doc, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting);
    EXPECT_LT(TryOpen(doc, true), 0);
    EXPECT_GE(TryOpen(doc, false), 0);  // reading alongside a viewer is fine
  }
  XdwDocument h = Open(doc, true);
  ASSERT_GE(XDW_SetPageUserAttribute(h, 1, "K", "v", 1, nullptr), 0);
  EXPECT_LT(TryOpen(doc, true), 0);  // one editor at a time
  XDW_CloseDocumentHandle(h, nullptr);
  // The editor closed without saving, so the file is unchanged.
  EXPECT_EQ(platform::ReadAllBytes(doc), before);
}

TEST(Documents, MergeKeepsPagesAttributesAndAnnotationsInOrder) {
  testsupport::TempFolder folder;
  std::string a = WriteDoc(folder, "a.xdw", 1000, 1000, "tag-a");
  std::string b = WriteDoc(folder, "b.xdw", 2000, 1500, "tag-b");
  XdwDocument h = Open(b, true);
  // The annotation is saved into b, so the merge can be checked for carrying it.
  AddText(h, 1, 100, 100, "note");
  ASSERT_GE(XDW_SaveDocument(h, nullptr), 0);
  XDW_CloseDocumentHandle(h, nullptr);

  WString wa = W(a), wb = W(b);
  // b appears twice, so a single input repeated must yield its page twice, in input order.
  const XdwChar* inputs[] = {wb.c_str(), wa.c_str(), wb.c_str()};
  std::string out = folder / "merged.xdw";
  ASSERT_GE(XDW_MergeXdwFilesW(inputs, 3, W(out).c_str(), nullptr), 0);
  xdwformat::Document merged = Read(out).document;
  ASSERT_EQ(merged.pages.size(), 3u);
  xdwformat::Document da = Read(a).document, db = Read(b).document;
  EXPECT_EQ(merged.pages[0], db.pages[0]);
  EXPECT_EQ(merged.pages[1], da.pages[0]);
  EXPECT_EQ(merged.pages[2], db.pages[0]);
  // The annotation added to b came through on the merged page.
  EXPECT_EQ(merged.pages[0].annotations.size(), 1u);

  EXPECT_LT(XDW_MergeXdwFilesW(inputs, 3, W(out).c_str(), nullptr), 0);  // an existing output is refused
  std::string missing = folder / "none.xdw";
  WString wm = W(missing);
  const XdwChar* bad[] = {wa.c_str(), wm.c_str()};
  // The second input is missing, so the merge fails after reading the first.
  EXPECT_LT(XDW_MergeXdwFilesW(bad, 2, W(folder / "m2.xdw").c_str(), nullptr), 0);
  // The failed merge left no partial output.
  EXPECT_FALSE(platform::Exists(folder / "m2.xdw"));
}

TEST(Documents, CreateBinderMakesAnEmptyBinderOnce) {
  testsupport::TempFolder folder;
  std::string path = folder / "新しいバインダー.xbd";
  XdwBinderInitialData data{12, 0, 0};
  ASSERT_GE(XDW_CreateBinderW(W(path).c_str(), &data, nullptr), 0);
  // The binder file now exists, so a second creation is refused.
  EXPECT_LT(XDW_CreateBinderW(W(path).c_str(), &data, nullptr), 0);
  XdwDocument h = Open(path, false);
  XdwDocInfo info = Info(h);
  EXPECT_EQ(info.type, 1);
  EXPECT_EQ(info.pages, 0);
  EXPECT_EQ(info.documents, 0);
  XDW_CloseDocumentHandle(h, nullptr);
}

TEST(Documents, UserAttributesOfTheDocumentItself) {
  testsupport::TempFolder folder;
  std::string doc = WriteDoc(folder, "a.xdw", 1000, 1000);
  XdwDocument h = Open(doc, true);
  // 13 bytes built with an explicit length, so the embedded NUL, the trailing "z" and the
  // non-ASCII bytes are all kept.
  std::string value("{\"x\":\"\xe9\x81\x93\"}\0z", 13);
  ASSERT_GE(XDW_SetUserAttribute(h, "KORVEX_PGN_CFG", value.data(), int(value.size()), nullptr), 0);
  ASSERT_GE(XDW_SaveDocument(h, nullptr), 0);
  XDW_CloseDocumentHandle(h, nullptr);
  h = Open(doc, false);
  // A null buffer of size 0 returns the value's length in bytes.
  int n = XDW_GetUserAttribute(h, "KORVEX_PGN_CFG", nullptr, 0, nullptr);
  ASSERT_EQ(n, int(value.size()));
  std::string back(n, '\0');
  EXPECT_EQ(XDW_GetUserAttribute(h, "KORVEX_PGN_CFG", back.data(), n, nullptr), n);
  EXPECT_EQ(back, value);
  // A buffer one byte short is refused rather than filled in part.
  EXPECT_LT(XDW_GetUserAttribute(h, "KORVEX_PGN_CFG", back.data(), n - 1, nullptr), 0);  // too small
  // An attribute that was never set reports no positive length.
  EXPECT_LE(XDW_GetUserAttribute(h, "OTHER", nullptr, 0, nullptr), 0);
  XDW_CloseDocumentHandle(h, nullptr);
}

}  // namespace
}  // namespace xdwapi::testing
