#include "folioset/commands/update/split_mixed.h"

#include <gtest/gtest.h>

#include "folioset/testsupport/binder_fixture.h"
#include "folioset/core/operation_error.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"
#include "standins/xdwapi/format/file_io.h"
#include "testsupport/temp_folder.h"
#include "text/json_writer.h"

namespace folioset {
namespace {

using fixture::FixturePage;
using fixture::kA3Long;
using fixture::kA4Long;

// A tag as another writer may have stored it: blanks and an unknown member
// that a rewrite would lose, so only a byte copy keeps it.
std::string Tag(const std::string& dwg, const std::string& layout) {
  return "{\"dwg\": \"" + text::EscapeJsonString(dwg) + "\", \"layout\":\"" + text::EscapeJsonString(layout) +
         "\",\"rotate\":0,\"pathMode\":\"abs\",\"x\":[1]}";
}

class SplitMixedTest : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::SetEnv("QM_XDW_FAULTS", "");
    platform::SetEnv("QM_XDW_DROP_PAGE_ATTRIBUTES", "");
  }

  // One page per source: a drawing path, or "" for a page added by hand.
  xdwformat::Document Doc(const std::string& name, const std::vector<std::string>& sources) {
    std::vector<FixturePage> pages;
    int n = 0;
    for (const std::string& source : sources) {
      FixturePage page{.notes = {"note" + std::to_string(++n)}, .width = kA3Long, .height = kA4Long};
      if (!source.empty()) page.tag = Tag(source, "L" + std::to_string(n));
      pages.push_back(page);
    }
    return fixture::Doc(name, fixture::Pages(fixture::TellApart(pages)));
  }
  // Binder of a plain document, the mixed one, and another plain one behind it.
  void Binder(const std::string& name, const std::vector<std::string>& sources) {
    fixture::WriteBinder(binder, {Doc("前", {a}), Doc(name, sources), Doc("後", {b})});
  }
  std::string Split() {
    std::vector<Program::BinderDoc> docs = Program::ReadBinderDocs(binder, Program::FailedRead::ReadsAsNone);
    platform::ConsoleCapture console;
    Program::SplitMixedDocument(binder, docs.at(1), folder);
    return console.Text();
  }
  std::vector<xdwformat::Document> Documents() { return fixture::ReadBinder(binder).documents; }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& d : Documents()) names.push_back(d.name);
    return names;
  }

  testsupport::TempFolder tmp;
  std::string binder = tmp / "Set.xbd";
  std::string folder = tmp.Path();
  std::string a = tmp / "plan.dwg";
  std::string b = tmp / "other.dwg";
};

// Also where taking pages out and merging them loses their attributes: the
// split writes every tag back itself.
TEST_F(SplitMixedTest, HandPagesInsideADrawingSplitIntoThreeRunsWithTagsKept) {
  for (const char* drop : {"", "1"}) {
    SCOPED_TRACE(std::string("attributes dropped: ") + drop);
    platform::SetEnv("QM_XDW_DROP_PAGE_ATTRIBUTES", drop);
    platform::DeleteTree(folder);
    platform::CreateDirectories(folder);
    Binder("平面図", {a, a, "", a});
    std::vector<xdwformat::Document> before = Documents();
    EXPECT_EQ(Split(), "  [分割] 文書2 (4頁) に手動頁が混ざっていたため 3 文書に分けました: plan(2頁) / 手動(1頁) / plan(1頁)\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"前", "平面図", "平面図 (手動)", "平面図 (2)", "後"}));
    std::vector<xdwformat::Document> after = Documents();
    ASSERT_EQ(after.size(), 5u);
    // Every page, its tag bytes and its notes, in the old order.
    std::vector<xdwformat::Page> oldPages = before[1].pages;
    std::vector<xdwformat::Page> newPages;
    for (int d = 1; d <= 3; ++d) newPages.insert(newPages.end(), after[d].pages.begin(), after[d].pages.end());
    ASSERT_EQ(newPages.size(), oldPages.size());
    for (std::size_t p = 0; p < oldPages.size(); ++p) {
      EXPECT_EQ(newPages[p].userAttributes, oldPages[p].userAttributes) << p;
      EXPECT_EQ(fixture::NotesOf(newPages[p]), fixture::NotesOf(oldPages[p])) << p;
    }
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[4], before[2]);
    const std::vector<Program::BinderDoc> docs = Program::ReadBinderDocs(binder, Program::FailedRead::ReadsAsNone);
    for (const Program::BinderDoc& doc : docs) EXPECT_FALSE(doc.HasForeignPages);
    EXPECT_EQ(docs[2].Dwg, "");  // the hand run reads as added by hand
  }
}

TEST_F(SplitMixedTest, RunsAreNamedBySourceAndCounted) {
  struct Case {
    std::string name;
    std::vector<std::string> sources;
    std::vector<std::string> names;
  } cases[] = {
      {"平面図", {"", a}, {"平面図 (手動)", "平面図"}},
      {"平面図", {a, "", a, ""}, {"平面図", "平面図 (手動)", "平面図 (2)", "平面図 (手動2)"}},
      {"平面図", {a, b}, {"平面図", "other"}},  // another drawing goes by its own name
      {"", {a, ""}, {"plan", "plan (手動)"}},    // no binder name: the drawing's
  };
  for (const Case& c : cases) {
    Binder(c.name, c.sources);
    Split();
    std::vector<std::string> expected = {"前"};
    expected.insert(expected.end(), c.names.begin(), c.names.end());
    expected.push_back("後");
    EXPECT_EQ(Names(), expected) << c.sources.size();
    platform::DeleteTree(folder);
    platform::CreateDirectories(folder);
  }
}

TEST_F(SplitMixedTest, OneRunChangesNothing) {
  std::string upper = platform::CombinePath(platform::ParentOf(a), "PLAN.DWG");
  for (const std::vector<std::string>& sources : {std::vector<std::string>{a, upper}, {"", ""}}) {
    Binder("平面図", sources);
    std::string bytes = platform::ReadAllBytes(binder);
    EXPECT_EQ(Split(), "");
    EXPECT_EQ(platform::ReadAllBytes(binder), bytes);
    platform::DeleteTree(folder);
    platform::CreateDirectories(folder);
  }
}

TEST_F(SplitMixedTest, AFailedInsertLeavesTheBinderUnsaved) {
  Binder("平面図", {a, ""});
  std::string bytes = platform::ReadAllBytes(binder);
  platform::SetEnv("QM_XDW_FAULTS", "XDW_InsertDocumentToBinder:2:-5");
  try {
    Split();
    ADD_FAILURE() << "no error";
  } catch (const OperationError& e) {
    EXPECT_EQ(std::string(e.what()), "XDW_InsertDocumentToBinder(分割) 失敗 rc=-5 (0xFFFFFFFB)");
  }
  EXPECT_EQ(platform::ReadAllBytes(binder), bytes);
}

TEST_F(SplitMixedTest, ATagThatDoesNotReadBackStopsTheSplit) {
  Binder("平面図", {a, ""});
  std::string bytes = platform::ReadAllBytes(binder);
  // The byte copy's read of page 1's tag: after the binder view's size query
  // and read of binder page 1, the split's own parse of the tag (two) and the
  // copy's size query. Reads of other pages do not count.
  platform::SetEnv("QM_XDW_FAULTS", "XDW_GetPageUserAttribute(1,KORVEX_SRC):6:-5");
  try {
    Split();
    ADD_FAILURE() << "no error";
  } catch (const OperationError& e) {
    EXPECT_EQ(std::string(e.what()), "XDW_GetPageUserAttribute(分割 p1) 失敗 rc=-5 (0xFFFFFFFB)");
  }
  EXPECT_EQ(platform::ReadAllBytes(binder), bytes);
}

}  // namespace
}  // namespace folioset
