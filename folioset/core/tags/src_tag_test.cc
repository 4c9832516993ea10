/*
 * Checks tag reading at two levels: ParseTag over a table of JSON texts, and the page readers over
 * a document written with xdwformat whose pages carry chosen attribute bytes. The fixture copies
 * one page once for each wanted tag and attaches the attribute only where a tag is given, so a
 * nullopt entry makes a page without one. The last test sets QM_XDW_FAULTS to make the attribute
 * read fail, and checks both FailedRead behaviours for every reader.
 */
#include "folioset/core/tags/src_tag.h"

#include <gtest/gtest.h>
#include <functional>

#include "folioset/core/json/app_json.h"
#include "folioset/core/operation_error.h"
#include "folioset/core/xdw/document.h"
#include "platform/system.h"
#include "standins/xdwapi/format/file_io.h"
#include "standins/xdwapi/format/one_page.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

using Program::FailedRead;
using Program::TagValues;

// The all-empty values that any missing or rejected tag must read as.
const TagValues kNone{};

TEST(ParseTag, ReadsEveryMemberOrNothingAtAll) {
  // The values are in TagValues member order: Dwg, DwgSha256, Layout, DwgUnc, DwgRel, PathMode,
  // Rotate.
  TagValues full{"D:\\図面\\a.dwg", "AB12", "平面図", "\\\\srv\\s\\a.dwg", "..\\a.dwg", "rel", 90};
  struct Case {
    const char* what;
    std::string json;
    // nullopt means ParseTag must reject the text outright.
    std::optional<TagValues> expected;
  } cases[] = {
      {"all members",
       R"({"dwg":"D:\\図面\\a.dwg","layout":"平面図","dwgSha256":"AB12","rotate":90,"stampedUtc":"2024-01-02T03:04:05Z",)"
       R"("dwgUnc":"\\\\srv\\s\\a.dwg","dwgRel":"..\\a.dwg","pathMode":"rel"})",
       full},
      {"nulls and missing members", R"({"dwg":"x","layout":null})", TagValues{"x", {}, {}, {}, {}, {}, 0}},
      {"empty texts are values", R"({"dwg":"","pathMode":""})", TagValues{"", {}, {}, {}, {}, "", 0}},
      {"unknown members skipped", R"({"dwg":"x","extra":[1,{"a":2}],"Dwg":5})", TagValues{"x", {}, {}, {}, {}, {}, 0}},
      {"negative rotation", R"({"dwg":"x","rotate":-90})", TagValues{"x", {}, {}, {}, {}, {}, -90}},
      {"largest rotation", R"({"rotate":2147483647})", TagValues{{}, {}, {}, {}, {}, {}, 2147483647}},
      {"rotate as a string", R"({"dwg":"x","rotate":"90"})", std::nullopt},
      {"rotate with a fraction", R"({"dwg":"x","rotate":90.0})", std::nullopt},
      {"rotate with an exponent", R"({"dwg":"x","rotate":9e1})", std::nullopt},
      {"rotate beyond 32 bits", R"({"dwg":"x","rotate":3000000000})", std::nullopt},
      {"rotate null", R"({"dwg":"x","rotate":null})", std::nullopt},
      {"rotate true", R"({"dwg":"x","rotate":true})", std::nullopt},
      {"dwg a number", R"({"dwg":5,"layout":"a"})", std::nullopt},
      {"layout an object", R"({"dwg":"x","layout":{}})", std::nullopt},
      {"pathMode an array", R"({"dwg":"x","pathMode":["rel"]})", std::nullopt},
      {"dwgSha256 false", R"({"dwg":"x","dwgSha256":false})", std::nullopt},
      {"root an array", R"([{"dwg":"x"}])", std::nullopt},
      {"root a string", R"("x")", std::nullopt},
      {"root null", "null", std::nullopt},
      {"not JSON", R"({"dwg":"x",})", std::nullopt},
      {"empty", "", std::nullopt},
  };
  // Each case is labelled so a failing row names itself.
  for (const Case& c : cases) EXPECT_EQ(Program::ParseTag(c.json), c.expected) << c.what;
}

// Tags as DocuWorks holds them: bytes under the page attribute.
class SrcTagPage : public ::testing::Test {
 protected:
  Xdw::Document DocumentWithTags(const std::vector<std::optional<std::string>>& tags) {
    xdwformat::Content c = xdwformat::OnePageDocument(21000, 29700, {xdwformat::Line(0, 0, 100, 100)});
    // The first page is kept as a template before the list is cleared, then copied once for each
    // entry.
    xdwformat::Page page = c.document.pages[0];
    c.document.pages.clear();
    for (const auto& tag : tags) {
      c.document.pages.push_back(page);
      // Only an entry that has a value gets the attribute, so page numbers follow the list's order
      // from 1.
      if (tag) c.document.pages.back().userAttributes.push_back({Program::kSrcTagAttribute, *tag});
    }
    std::string path = folder / "d.xdw";
    xdwformat::WriteFile(path, c);
    return Xdw::Document::Open(path, /*write=*/false);
  }
  testsupport::TempFolder folder;
};

TEST_F(SrcTagPage, WrittenTagReadsBackAndDamagedOnesReadAsNone) {
  // The drawing path holds backslashes and quotes, so the round trip through JsonBytes and
  // ParseTag covers JSON escaping.
  SrcTagJson written{"C:\\a\\\"q\".dwg", "A1", "FF00", 270, 0, std::nullopt, "a.dwg", "same"};
  std::string good = Program::JsonBytes(written);
  // In page order: the good tag, no attribute, the tag cut by one byte, the tag followed by extra
  // text, a trailing comma, three leading bytes before an object, empty bytes, and a tag padded
  // with spaces and a line end.
  Xdw::Document doc = DocumentWithTags({good, std::nullopt, good.substr(0, good.size() - 1), good + " x",
                                        "{\"dwg\":\"x\",}", "\xEF\xBB\xBF" "{}", "", "  {\"dwg\":\"y\"}\r\n"});
  // The same values the short Tag is checked against below, plus the three path members.
  TagValues expected{written.Dwg, written.DwgSha256, written.Layout, std::nullopt, "a.dwg", "same", 270};
  auto tag = [&](int page) { return Program::ReadTagFull(doc.Get(), page, FailedRead::ReadsAsNone); };
  EXPECT_EQ(tag(1), expected);
  EXPECT_EQ(Program::ReadTag(doc.Get(), 1, FailedRead::ReadsAsNone),
            (Program::Tag{written.Dwg, written.DwgSha256, written.Layout, 270}));
  // Every damaged or absent tag must equal the all-empty values, never a partly filled tag.
  for (int page : {2, 3, 4, 5, 6, 7}) EXPECT_EQ(tag(page), kNone) << "page " << page;
  EXPECT_EQ(tag(8).Dwg, "y");  // white space around the value is allowed
  // A page number past the end reads as no tag under ReadsAsNone instead of throwing.
  EXPECT_EQ(tag(99), kNone);   // no such page
}

TEST_F(SrcTagPage, AFailedReadIsNoTagOrTheCallsErrorAsTheCallerAsks) {
  const std::string stored = R"({"dwg":"x","layout":"A"})";
  Xdw::Document doc = DocumentWithTags({stored, std::nullopt});
  // With Throws, a page that simply lacks the attribute still gives none and no error.
  EXPECT_EQ(Program::ReadTagBytes(doc.Get(), 1, FailedRead::Throws), stored);
  EXPECT_EQ(Program::ReadTagBytes(doc.Get(), 2, FailedRead::Throws), std::nullopt);

  // Each reader is wrapped to report whether it gave its empty result, so one loop drives all
  // three.
  const std::vector<std::pair<const char*, std::function<bool(FailedRead)>>> readers = {
      {"full", [&](FailedRead f) { return Program::ReadTagFull(doc.Get(), 1, f) == kNone; }},
      {"short", [&](FailedRead f) { return Program::ReadTag(doc.Get(), 1, f) == Program::Tag{}; }},
      {"bytes", [&](FailedRead f) { return !Program::ReadTagBytes(doc.Get(), 1, f); }},
  };
  // Two faults in turn: the stand-in counts afresh only when the variable changes.
  for (const auto& [what, readsAsNone] : readers) {
    platform::SetEnv("QM_XDW_FAULTS", "XDW_GetPageUserAttribute:1:-5");
    EXPECT_TRUE(readsAsNone(FailedRead::ReadsAsNone)) << what;
    platform::SetEnv("QM_XDW_FAULTS", "XDW_GetPageUserAttribute:1:-6");
    try {
      readsAsNone(FailedRead::Throws);
      // Reaching this line means the failing call gave no exception.
      ADD_FAILURE() << what << ": no error";
    } catch (const OperationError& e) {
      // The message carries the label with the page number and the code both in decimal and as its
      // 32-bit hex form.
      EXPECT_STREQ(e.what(), "XDW_GetPageUserAttribute(p1) 失敗 rc=-6 (0xFFFFFFFA)") << what;
    }
  }
  // Cleared so that later tests read attributes normally.
  platform::SetEnv("QM_XDW_FAULTS", "");
}

}  // namespace
}  // namespace folioset
