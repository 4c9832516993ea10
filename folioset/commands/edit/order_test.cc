/*
 * Tests "order" by running it in-process on a four-document binder whose documents differ in name,
 * page count, tags and notes. Every non-identity permutation must yield the original documents,
 * unchanged, in the requested order. A page-numbering attribute must bring the stale-numbers note
 * and stay in place, and the built cache folder must go. A moved document with an empty name must
 * stop the command before the binder or its backup is written.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "folioset/testsupport/binder_fixture.h"
#include "folioset/testsupport/command_run.h"
#include "folioset/core/cache/built_cache.h"
#include "platform/filesystem.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

using fixture::FixtureDoc;
using fixture::kAnyDigest;
using fixture::TagBytes;

class OrderTest : public ::testing::Test {
 protected:
  OrderTest() {
    platform::WriteAllBytes(temp / "A.dwg", "QMDWG 1\n");
    auto printed = [&](const char* layout) {
      return TagBytes({.dwg = temp / "A.dwg", .layout = layout, .digest = kAnyDigest, .mode = "rel"});
    };
    // Names, page counts, tags and notes all differ, so any mix-up shows.
    docs = {
        FixtureDoc{"平面図", {{printed("L1"), {"注記1"}}, {printed("L2")}}},
        FixtureDoc{"手動追加", {{std::nullopt, {"手書き", "二つ目"}}}},
        FixtureDoc{"立面図", {{printed("L3")}, {std::nullopt}, {printed("L4"), {"x"}}}},
        FixtureDoc{"断面", {{printed("L5")}}},
    };
  }
  // Rewrites the binder from docs on each call, so every run starts from the same content, and
  // returns the documents as read back.
  std::vector<xdwformat::Document> Written(const std::vector<xdwformat::Attribute>& attributes = {}) {
    fixture::WriteBinder(binder, fixture::Docs(docs), attributes);
    return fixture::ReadBinder(binder).documents;
  }

  testsupport::TempFolder temp;
  std::string binder = temp / "b.xbd";
  std::vector<FixtureDoc> docs;
};

// Every order of four documents: each ends up where it was asked for, whole.
TEST_F(OrderTest, EveryPermutationPutsWholeDocumentsInPlace) {
  // The reference copy is read once; each expected result is built from it by index.
  const std::vector<xdwformat::Document> original = Written();
  std::vector<int> order{1, 2, 3, 4};
  // next_permutation advances before the body runs, so the identity 1,2,3,4 is skipped and the 23
  // other orders are tried.
  while (std::next_permutation(order.begin(), order.end())) {  // the identity is the refusal tests' case
    std::string typed;
    for (int n : order) typed += (typed.empty() ? "" : ",") + std::to_string(n);
    SCOPED_TRACE(typed);
    // The previous run reordered the binder, so it is written afresh before each order.
    Written();
    fixture::Outcome r = fixture::RunMain({"order", binder, typed});
    ASSERT_EQ(r.code, 0) << r.out;
    std::vector<xdwformat::Document> expected;
    // For order 3,1,2,4 this expects original[2], original[0], original[1], original[3].
    for (int n : order) expected.push_back(original[std::size_t(n) - 1]);
    EXPECT_EQ(fixture::ReadBinder(binder).documents, expected);
  }
}

TEST_F(OrderTest, ReportsTheOrderNotesStalePageNumbersAndDropsTheCache) {
  // Any KORVEX_PGN_CFG value makes the attribute read return a positive size, which triggers the
  // page-number note.
  Written({{"KORVEX_PGN_CFG", "{\"format\":\"# / ##\"}"}});
  // The cache folder for document 2 is created so its removal by the command can be seen.
  const std::string cached = BuiltCache::DirFor(binder, 2);
  platform::CreateDirectories(cached);
  // Blank-padded items parse and the empty item between the commas is skipped; the report echoes
  // the parsed order as "3 → 1 → 2 → 4".
  fixture::Outcome r = fixture::RunMain({"order", binder, " 3, 1,,2 ,4"});
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("■ 文書を並べ替えました: 3 → 1 → 2 → 4\n"
                       "  ※ 頁番号は並べ替え前の番号のままです。一覧の上に出る帯から振り直せます。\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("■ 検証: b.xbd"), std::string::npos) << r.out;
  EXPECT_FALSE(platform::Exists(cached));
  EXPECT_EQ(fixture::Attribute(fixture::ReadBinder(binder).userAttributes, "KORVEX_PGN_CFG"),
            "{\"format\":\"# / ##\"}");

  // Without the attribute, the same kind of reorder prints no page-number note.
  Written();
  r = fixture::RunMain({"order", binder, "2,1,3,4"});
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find("※ 頁番号"), std::string::npos) << r.out;
}

// A document that cannot be named again after it moved is not moved at all.
TEST_F(OrderTest, RefusesBeforeWritingWhenAMovedDocumentsNameCannotBeRead) {
  // Document 3 gets an empty name; order 3,1,2,4 has to move it to the front, so the command must
  // refuse.
  docs[2].name = "";
  Written();
  platform::WriteAllBytes(binder + ".dbuk", "older backup");
  const std::string before = platform::ReadAllBytes(binder);
  fixture::Outcome r = fixture::RunMain({"order", binder, "3,1,2,4"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "文書3 の名前を読み取れないため、並べ替えを中止しました（バインダーは変えていません）。\n");
  EXPECT_EQ(platform::ReadAllBytes(binder), before);
  EXPECT_EQ(platform::ReadAllBytes(binder + ".dbuk"), "older backup");

  // A document that stays where it is keeps whatever name it has.
  r = fixture::RunMain({"order", binder, "2,1,3,4"});
  // For 2,1,3,4, PlanMoves makes one move (document 2 to position 1), so the nameless document 3
  // never has to be named again.
  EXPECT_EQ(r.code, 0) << r.out;
}

}  // namespace
}  // namespace folioset
