#include "folioset/core/tags/editable_tag.h"

#include <gtest/gtest.h>

#include "folioset/core/json/app_json.h"
#include "folioset/core/operation_error.h"
#include "folioset/core/tags/src_tag.h"
#include "folioset/core/xdw/document.h"
#include "platform/system.h"
#include "standins/xdwapi/format/file_io.h"
#include "standins/xdwapi/format/one_page.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

using Program::TagPolicy;

class EditableTagTest : public ::testing::Test {
 protected:
  // Page 1 an object, 2 no tag, 3 not JSON, 4 JSON but not an object.
  void SetUp() override {
    xdwformat::Content c = xdwformat::OnePageDocument(21000, 29700, {xdwformat::Line(0, 0, 100, 100)});
    xdwformat::Page page = c.document.pages[0];
    c.document.pages.clear();
    for (const char* tag : {R"({"rotate":90,"dwg":"a.dwg","n":1.50})", "", R"({"dwg":)", "[1]"}) {
      c.document.pages.push_back(page);
      if (*tag) c.document.pages.back().userAttributes.push_back({Program::kSrcTagAttribute, tag});
    }
    xdwformat::WriteFile(folder / "d.xdw", c);
  }
  void TearDown() override { platform::SetEnv("QM_XDW_FAULTS", ""); }

  // The tree as it would be stored again, "none" for nothing, or the refusal.
  std::string Read(int page, TagPolicy policy) {
    Xdw::Document doc = Xdw::Document::Open(folder / "d.xdw", /*write=*/false);
    try {
      std::optional<text::JsonValue> tag = Program::EditableTag(doc.Get(), page, policy);
      return tag ? Program::RelaxedJson(*tag) : "none";
    } catch (const OperationError& e) {
      return std::string("refused: ") + e.what();
    }
  }

  testsupport::TempFolder folder;
};

TEST_F(EditableTagTest, EachPolicyTakesMissingAndMalformedTagsItsOwnWay) {
  const std::string stored = R"({"rotate":90,"dwg":"a.dwg","n":1.50})";
  struct Case {
    int page;
    TagPolicy policy;
    std::string expected;
  } cases[] = {
      {1, TagPolicy::AsStored, stored},
      {1, TagPolicy::ObjectOrEmpty, stored},
      {2, TagPolicy::AsStored, "none"},
      {2, TagPolicy::ObjectOrEmpty, "{}"},
      {3, TagPolicy::AsStored, "null"},
      {4, TagPolicy::AsStored, "[1]"},
      {4, TagPolicy::ObjectOrEmpty, "refused: p4 の KORVEX_SRC が JSON のオブジェクトとして読めません。"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Read(c.page, c.policy), c.expected) << c.page << " " << int(c.policy);
  EXPECT_EQ(Read(3, TagPolicy::ObjectOrEmpty).rfind("refused: p3 の KORVEX_SRC が JSON のオブジェクトとして読めません: ", 0),
            0u);
}

TEST_F(EditableTagTest, ATagThatCannotBeReadStopsTheEditUnderEitherPolicy) {
  // The size query, then the read of the bytes: an edit must not take a
  // failed read for a page without a tag.
  // The faults alternate, so that each is a new value and counts afresh.
  for (TagPolicy policy : {TagPolicy::AsStored, TagPolicy::ObjectOrEmpty})
    for (const char* fault : {"XDW_GetPageUserAttribute:1:-5", "XDW_GetPageUserAttribute:2:-5"}) {
      platform::SetEnv("QM_XDW_FAULTS", fault);
      EXPECT_EQ(Read(1, policy), "refused: XDW_GetPageUserAttribute(p1) 失敗 rc=-5 (0xFFFFFFFB)")
          << fault << " " << int(policy);
    }
}

}  // namespace
}  // namespace folioset
