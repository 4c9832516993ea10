#include <gtest/gtest.h>

#include <algorithm>

#include "folioset/testsupport/edit_test_fixture.h"
#include "folioset/core/cache/built_cache.h"
#include "platform/filesystem.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

using edit_test::Doc;
using edit_test::Tag;

class OrderTest : public ::testing::Test {
 protected:
  OrderTest() {
    platform::WriteAllBytes(temp / "A.dwg", "QMDWG 1\n");
    // Names, page counts, tags and notes all differ, so any mix-up shows.
    docs = {
        Doc{"平面図", {{Tag(temp / "A.dwg", "L1"), {"注記1"}}, {Tag(temp / "A.dwg", "L2")}}},
        Doc{"手動追加", {{std::nullopt, {"手書き", "二つ目"}}}},
        Doc{"立面図", {{Tag(temp / "A.dwg", "L3")}, {std::nullopt}, {Tag(temp / "A.dwg", "L4"), {"x"}}}},
        Doc{"断面", {{Tag(temp / "A.dwg", "L5")}}},
    };
  }
  std::vector<xdwformat::Document> Written(const std::vector<xdwformat::Attribute>& attributes = {}) {
    edit_test::WriteBinder(binder, docs, attributes);
    return testbinders::ReadBinder(binder).documents;
  }

  testsupport::TempFolder temp;
  std::string binder = temp / "b.xbd";
  std::vector<Doc> docs;
};

// Every order of four documents: each ends up where it was asked for, whole.
TEST_F(OrderTest, EveryPermutationPutsWholeDocumentsInPlace) {
  const std::vector<xdwformat::Document> original = Written();
  std::vector<int> order{1, 2, 3, 4};
  while (std::next_permutation(order.begin(), order.end())) {  // the identity is the refusal tests' case
    std::string typed;
    for (int n : order) typed += (typed.empty() ? "" : ",") + std::to_string(n);
    SCOPED_TRACE(typed);
    Written();
    edit_test::Result r = edit_test::Run({"order", binder, typed});
    ASSERT_EQ(r.Code, 0) << r.Output;
    std::vector<xdwformat::Document> expected;
    for (int n : order) expected.push_back(original[std::size_t(n) - 1]);
    EXPECT_EQ(testbinders::ReadBinder(binder).documents, expected);
  }
}

TEST_F(OrderTest, ReportsTheOrderNotesStalePageNumbersAndDropsTheCache) {
  Written({{"KORVEX_PGN_CFG", "{\"format\":\"# / ##\"}"}});
  const std::string cached = BuiltCache::DirFor(binder, 2);
  platform::CreateDirectories(cached);
  edit_test::Result r = edit_test::Run({"order", binder, " 3, 1,,2 ,4"});
  ASSERT_EQ(r.Code, 0) << r.Output;
  EXPECT_NE(r.Output.find("■ 文書を並べ替えました: 3 → 1 → 2 → 4\n"
                          "  ※ 頁番号は並べ替え前の番号のままです。一覧の上に出る帯から振り直せます。\n"),
            std::string::npos)
      << r.Output;
  EXPECT_NE(r.Output.find("■ 検証: b.xbd"), std::string::npos) << r.Output;
  EXPECT_FALSE(platform::Exists(cached));
  EXPECT_EQ(testbinders::Attribute(testbinders::ReadBinder(binder).userAttributes, "KORVEX_PGN_CFG"),
            "{\"format\":\"# / ##\"}");

  Written();
  r = edit_test::Run({"order", binder, "2,1,3,4"});
  ASSERT_EQ(r.Code, 0) << r.Output;
  EXPECT_EQ(r.Output.find("※ 頁番号"), std::string::npos) << r.Output;
}

// A document that cannot be named again after it moved is not moved at all.
TEST_F(OrderTest, RefusesBeforeWritingWhenAMovedDocumentsNameCannotBeRead) {
  docs[2].Name = "";
  Written();
  platform::WriteAllBytes(binder + ".dbuk", "older backup");
  const std::string before = edit_test::Bytes(binder);
  edit_test::Result r = edit_test::Run({"order", binder, "3,1,2,4"});
  EXPECT_EQ(r.Code, 1);
  EXPECT_EQ(r.Output, "文書3 の名前を読み取れないため、並べ替えを中止しました（バインダーは変えていません）。\n");
  EXPECT_EQ(edit_test::Bytes(binder), before);
  EXPECT_EQ(edit_test::Bytes(binder + ".dbuk"), "older backup");

  // A document that stays where it is keeps whatever name it has.
  r = edit_test::Run({"order", binder, "2,1,3,4"});
  EXPECT_EQ(r.Code, 0) << r.Output;
}

}  // namespace
}  // namespace folioset
