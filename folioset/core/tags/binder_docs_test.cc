/*
 * Tests ReadBinderDocs and BinderShape on binders written straight to a file, with chosen source
 * tags on their pages. Single calls are made to fail by setting QM_XDW_FAULTS, which TearDown
 * clears so that no fault carries into the next test.
 */
#include "folioset/core/tags/binder_docs.h"

#include <gtest/gtest.h>

#include "folioset/core/json/app_json.h"
#include "folioset/core/operation_error.h"
#include "folioset/core/tags/binder_shape.h"
#include "folioset/core/tags/src_tag.h"
#include "folioset/core/xdw/document.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"
#include "standins/xdwapi/format/file_io.h"
#include "standins/xdwapi/format/one_page.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

using Text = std::optional<std::string>;

// A page's tag as the build writes it, or none for a page added by hand.
struct PageTag {
  Text dwg;
  Text layout;
  std::int32_t rotate = 0;
  Text digest = std::nullopt;
  Text rel = std::nullopt;
  Text mode = std::nullopt;
};

class BinderDocsTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::SetEnv("QM_XDW_FAULTS", ""); }

  // One entry per document: its name and its pages' tags (nullptr: no tag).
  std::string Binder(const std::vector<std::pair<std::string, std::vector<const PageTag*>>>& docs) {
    xdwformat::Content c;
    c.kind = xdwformat::Kind::Binder;
    // Every page is a copy of the one page of a single-page document holding one line; only the
    // pages' tags differ.
    xdwformat::Page page = xdwformat::OnePageDocument(21000, 29700, {xdwformat::Line(0, 0, 9, 9)}).document.pages[0];
    for (const auto& [name, tags] : docs) {
      xdwformat::Document doc;
      doc.name = name;
      for (const PageTag* tag : tags) {
        doc.pages.push_back(page);
        if (!tag) continue;
        SrcTagJson json{tag->dwg, tag->layout, tag->digest, tag->rotate, 0, std::nullopt, tag->rel,
                        tag->mode.value_or("abs")};
        std::string bytes = Program::JsonBytes(json);
        // For a tag without a mode, the serialised JSON is cut from its last ",\"pathMode\"" on
        // and the object closed again, so that the page stores no mode at all rather than "abs".
        if (!tag->mode) bytes = bytes.substr(0, bytes.rfind(",\"pathMode\"")) + "}";
        doc.pages.back().userAttributes.push_back({Program::kSrcTagAttribute, bytes});
      }
      c.binder.documents.push_back(doc);
    }
    std::string path = folder / "book.xbd";
    xdwformat::WriteFile(path, c);
    return path;
  }
  std::string Drawing(const std::string& name) {
    std::string path = platform::FullPath(folder / name);
    platform::WriteAllBytes(path, "drawing");
    return path;
  }
  testsupport::TempFolder folder;
};

TEST_F(BinderDocsTest, SumsUpEachDocumentFromItsPagesTags) {
  std::string a = Drawing("a.dwg");
  std::string upper = platform::CombinePath(platform::ParentOf(a), "A.DWG");
  std::string missing = platform::FullPath(folder / "gone.dwg");
  // Members go in PageTag order: drawing, layout, rotation, digest, relative path, mode; members
  // left out are 0 or none.
  PageTag own1{a, "L1", 90, "H1", "a.dwg", std::nullopt};
  PageTag own2{a, "L2", 0};
  PageTag spelledUp{upper, "L3", 180, "H3"};
  PageTag other{missing, "X", 270, "HX", "gone.dwg", "rel"};
  PageTag late{a, std::nullopt, 0, "H2", "late.dwg", "same"};
  std::string binder = Binder({{"own", {&own1, &own2}},
                               {"handFirst", {nullptr, &late}},
                               {"spellings", {&spelledUp, &own2}},
                               {"none", {nullptr, nullptr}},
                               {"empty", {}},
                               {"mixed", {&other, &own1}}});
  std::vector<Program::BinderDoc> docs = Program::ReadBinderDocs(binder, Program::FailedRead::ReadsAsNone);
  // FirstGlobalPage adds up the page counts of the documents before it: 1, 3, 5, 7, 9, and 9 again
  // after the empty document. Document 2 is foreign through its untagged first page; document 3 is
  // not, since A.DWG and a.dwg differ only in case; document 4 has no drawing, so it is not
  // foreign and its mode comes out as "abs".
  std::vector<Program::BinderDoc> expected = {
      {1, a, "H1", 2, 1, {"L1", "L2"}, {90, 0}, false, "abs", "a.dwg", a},
      {2, a, "H2", 2, 3, {"", ""}, {0, 0}, true, "same", "late.dwg", a},
      {3, upper, "H3", 2, 5, {"L3", "L2"}, {180, 0}, false, "abs", "", upper},
      {4, "", "", 2, 7, {"", ""}, {0, 0}, false, "abs", "", ""},
      {5, "", "", 0, 9, {}, {}, false, "abs", "", ""},
      // The drawing cannot be found: the recorded path stands; digest, relative
      // path and mode come from the first page that has them.
      {6, missing, "HX", 2, 9, {"X", "L1"}, {270, 90}, true, "rel", "gone.dwg", missing},
  };
  ASSERT_EQ(docs.size(), expected.size());
  for (std::size_t i = 0; i < docs.size(); ++i) EXPECT_EQ(docs[i], expected[i]) << "document " << i + 1;
}

TEST_F(BinderDocsTest, FindsAMovedDrawingByItsRelativePath) {
  std::string moved = Drawing("b.dwg");
  // The recorded absolute path does not exist, so the drawing is found through the relative path
  // b.dwg, while Recorded keeps the path as it was stored.
  PageTag tag{"/nowhere/b.dwg", "L", 0, "H", "b.dwg", "rel"};
  std::vector<Program::BinderDoc> docs =
      Program::ReadBinderDocs(Binder({{"doc", {&tag}}}), Program::FailedRead::ReadsAsNone);
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(docs[0].Dwg, moved);
  EXPECT_EQ(docs[0].Recorded, "/nowhere/b.dwg");
}

TEST_F(BinderDocsTest, UnreadableBinderOrDocumentFailsWithTheCallsMessage) {
  EXPECT_THROW(Program::ReadBinderDocs(folder / "missing.xbd", Program::FailedRead::ReadsAsNone), OperationError);
  PageTag tag{"x", "L"};
  std::string binder = Binder({{"one", {&tag}}, {"two", {&tag}}});
  // Only the information call for document 2 fails, after document 1 has been read, and the whole
  // call still ends in the error.
  platform::SetEnv("QM_XDW_FAULTS", "XDW_GetDocumentInformationInBinder(2):1:-5");
  try {
    Program::ReadBinderDocs(binder, Program::FailedRead::ReadsAsNone);
    ADD_FAILURE() << "no error";
  } catch (const OperationError& e) {
    EXPECT_STREQ(e.what(), "XDW_GetDocumentInformationInBinder(2) 失敗 rc=-5 (0xFFFFFFFB)");
  }
  // The handle was closed on the way out: the binder can be opened for editing.
  platform::SetEnv("QM_XDW_FAULTS", "");
  EXPECT_NO_THROW(Xdw::Document::Open(binder, /*write=*/true));
}

TEST_F(BinderDocsTest, ShapeListsNamesByUtf16LengthAndPageCounts) {
  PageTag tag{"x", "L"};
  std::string binder = Binder({{"平面図", {&tag, &tag}}, {"配置図面", {nullptr}}});
  Xdw::Document handle = Xdw::Document::Open(binder, /*write=*/false);
  // Each name's length counts UTF-16 units: 平面図 is 3 and 配置図面 is 4. The untagged page still counts
  // toward document 2's pages.
  EXPECT_EQ(Program::BinderShape(handle.Get(), Program::FailedRead::ReadsAsNone), "3:平面図:2|4:配置図面:1");
  platform::SetEnv("QM_XDW_FAULTS", "XDW_GetDocumentInformationInBinder(1):1:-5;XDW_GetDocumentNameInBinderW(2):1:-5");
  // Document 1's count that cannot be read becomes -1, and document 2's name that cannot be read
  // becomes empty with length 0, while the other values stay as read.
  EXPECT_EQ(Program::BinderShape(handle.Get(), Program::FailedRead::ReadsAsNone), "3:平面図:-1|0::1");
  platform::SetEnv("QM_XDW_FAULTS", "");
  std::string surrogate = Binder({{"𠮷a", {&tag}}});
  Xdw::Document other = Xdw::Document::Open(surrogate, /*write=*/false);
  // 𠮷 lies outside the Basic Multilingual Plane, so it takes two UTF-16 units and the
  // two-character name has length 3.
  EXPECT_EQ(Program::BinderShape(other.Get(), Program::FailedRead::ReadsAsNone), "3:𠮷a:1");
}

TEST_F(BinderDocsTest, EmptyBinderHasNoDocumentsAndAnEmptyShape) {
  std::string binder = Binder({});
  EXPECT_TRUE(Program::ReadBinderDocs(binder, Program::FailedRead::ReadsAsNone).empty());
  Xdw::Document handle = Xdw::Document::Open(binder, /*write=*/false);
  // With no documents there is no separator either, so the shape is the empty string.
  EXPECT_EQ(Program::BinderShape(handle.Get(), Program::FailedRead::ReadsAsNone), "");
}

}  // namespace
}  // namespace folioset
