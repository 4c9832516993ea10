/*
 * Tests the "relink" and "pathmode" commands end to end. Each test writes a binder fixture into a
 * temp folder, runs the program through fixture::RunMain, then reads the binder back and compares
 * each page's KORVEX_SRC attribute byte for byte. Relink is checked to replace only the
 * drawing-path members on the tagged pages of one document, keeping member order and number text
 * as typed. Pathmode is checked to handle the listed documents once each, in the order given, and
 * to leave unparsable tags and an older backup untouched. Cache folders are checked as well:
 * relink keeps them and pathmode drops them.
 */
#include <gtest/gtest.h>

#include "folioset/testsupport/binder_fixture.h"
#include "folioset/testsupport/command_run.h"
#include "text/json_writer.h"
#include "folioset/core/cache/built_cache.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

using fixture::FixtureDoc;
using fixture::kAnyDigest;
using fixture::TagBytes;

// Returns the raw text of the page's KORVEX_SRC attribute, or nullopt for a page written without
// one; doc and page are zero-based, so TagOf(after, 1, 0) is document 2, page 1.
std::optional<std::string> TagOf(const xdwformat::Binder& b, std::size_t doc, std::size_t page) {
  return fixture::Attribute(b.documents[doc].pages[page].userAttributes, "KORVEX_SRC");
}

class RelinkPathModeTest : public ::testing::Test {
 protected:
  RelinkPathModeTest() {
    platform::CreateDirectories(temp / "dwg");
    // Every drawing gets the same placeholder bytes; these tests compare paths, never drawing
    // content.
    for (const char* name : {"A.dwg", "B.dwg", "new.dwg"}) platform::WriteAllBytes(Dwg(name), "QMDWG 1\n");
    // old.dwg sits outside dwg/, so relinking from it to dwg/new.dwg must also change the recorded
    // relative path.
    platform::WriteAllBytes(temp / "old.dwg", "QMDWG 1\n");
  }
  std::string Dwg(const std::string& name) { return platform::CombinePath(temp / "dwg", name); }

  testsupport::TempFolder temp;
  // Members initialise in declaration order, so temp exists before this initializer reads its
  // path.
  std::string binder = temp / "b.xbd";
};

TEST_F(RelinkPathModeTest, RelinkRewritesOnlyTheLinkMembersOfEveryTaggedPage) {
  const std::string old = temp / "old.dwg";
  // Hand-written tags: members in an order of their own, numbers as typed.
  const std::string first = "{\"dwg\":\"" + text::EscapeJsonString(old) +
                            "\",\"layout\":\"平面\",\"dwgSha256\":\"AB\",\"rotate\":90,\"scale\":1.50,"
                            "\"stampedUtc\":\"2026-01-02T03:04:05Z\",\"dwgUnc\":\"\\\\\\\\srv\\\\s\\\\old.dwg\","
                            "\"dwgRel\":\"x\",\"pathMode\":\"abs\"}";
  // The number 2.5e1 is written in exponent form to check that untouched members keep their exact
  // text.
  const std::string other =
      "{\"pathMode\":\"rel\",\"dwg\":\"" + text::EscapeJsonString(Dwg("B.dwg")) + "\",\"rotate\":2.5e1}";
  // A page whose dwg is null has no drawing linked and must come out byte-identical.
  const std::string noDrawing = "{\"dwg\":null,\"layout\":\"L\"}";
  // Document 1 points at the same old drawing but is not the one relinked, so its tag must stay
  // unchanged.
  fixture::WriteBinder(
      binder, fixture::Docs({
                  FixtureDoc{"一番", {{TagBytes({.dwg = old, .layout = "L0", .digest = kAnyDigest, .mode = "rel"})}}},
                  FixtureDoc{"混在", {{first, {"注記"}}, {other}, {std::nullopt}, {noDrawing}}},
              }));
  // The cache folder for document 2 is made here so the test can check that a relink keeps it.
  const std::string cached = BuiltCache::DirFor(binder, 2);
  platform::CreateDirectories(cached);

  // The document number is given with blanks around it, and it must still be read as document 2.
  fixture::Outcome r = fixture::RunMain({"relink", binder, " 2 ", Dwg("new.dwg")});
  ASSERT_EQ(r.code, 0) << r.out;
  // The page count is 2 because only the pages whose dwg is a string are counted; the untagged
  // page and the null-dwg page are not.
  EXPECT_EQ(r.out,
            "  更新前の控えを作りました: b.xbd.dbuk\n"
            "■ 文書2 の図面を繋ぎ直しました（2 ページ）\n"
            "  旧: " + old + "\n"
            "  新: " + Dwg("new.dwg") + "\n"
            "  ページ・注釈・頁番号・文書名・並び順は変えていません。\n"
            "  状態が「変更」と出た場合は、中身が印刷したときと違う図面です（更新すれば追いつきます）。\n");
  // The expected dwgRel is dwg/new.dwg relative to the binder folder, JSON-escaped so any
  // separator that needs escaping matches the stored bytes.
  const std::string rel = text::EscapeJsonString(platform::CombinePath("dwg", "new.dwg"));
  const xdwformat::Binder after = fixture::ReadBinder(binder);
  // Only dwg and dwgRel change; dwgUnc disappears, while members such as "scale":1.50 and pathMode
  // keep their text and position.
  EXPECT_EQ(TagOf(after, 1, 0), "{\"dwg\":\"" + text::EscapeJsonString(Dwg("new.dwg")) +
                                    "\",\"layout\":\"平面\",\"dwgSha256\":\"AB\",\"rotate\":90,\"scale\":1.50,"
                                    "\"stampedUtc\":\"2026-01-02T03:04:05Z\",\"dwgRel\":\"" + rel +
                                    "\",\"pathMode\":\"abs\"}");
  // Another drawing's page follows too; a member it lacked comes at the end.
  EXPECT_EQ(TagOf(after, 1, 1), "{\"pathMode\":\"rel\",\"dwg\":\"" + text::EscapeJsonString(Dwg("new.dwg")) +
                                    "\",\"rotate\":2.5e1,\"dwgRel\":\"" + rel + "\"}");
  EXPECT_EQ(TagOf(after, 1, 2), std::nullopt);
  EXPECT_EQ(TagOf(after, 1, 3), noDrawing);
  EXPECT_EQ(TagOf(after, 0, 0), TagBytes({.dwg = old, .layout = "L0", .digest = kAnyDigest, .mode = "rel"}));
  // The page's one annotation survives the relink.
  EXPECT_EQ(after.documents[1].pages[0].annotations.size(), 1u);
  EXPECT_EQ(after.documents[1].name, "混在");
  EXPECT_TRUE(platform::Exists(cached));  // the content of the prints did not change
}

// The document fixture is built as follows. Document 1 has a correct recorded rel path. Document 2
// has a tagged page plus "not json" and "null" pages. Document 3 is untagged. Documents 4 and 5
// each record a rel path that leads nowhere.
TEST_F(RelinkPathModeTest, PathModeRewritesEachDocumentOnceInTheOrderGiven) {
  const std::string relA = platform::CombinePath("dwg", "A.dwg");
  const std::string relB = platform::CombinePath("dwg", "B.dwg");
  fixture::WriteBinder(
      binder,
      fixture::Docs({
          FixtureDoc{
              "図A",
              {{TagBytes({.dwg = Dwg("A.dwg"), .layout = "L1", .digest = kAnyDigest, .rel = relA, .mode = "abs"})},
               {TagBytes({.dwg = Dwg("A.dwg"), .layout = "L2", .digest = kAnyDigest, .rel = relA, .mode = "abs"})}}},
          FixtureDoc{"図B",
                     {{TagBytes({.dwg = Dwg("B.dwg"), .layout = "L1", .digest = kAnyDigest, .mode = "abs"})},
                      {"not json"},
                      {"null"}}},
          FixtureDoc{"手動", {{std::nullopt}}},
          FixtureDoc{
              "図C",
              {{TagBytes(
                  {.dwg = Dwg("A.dwg"), .layout = "L1", .digest = kAnyDigest, .rel = "gone.dwg", .mode = "rel"})}}},
          FixtureDoc{
              "図D",
              {{TagBytes(
                  {.dwg = Dwg("A.dwg"), .layout = "L1", .digest = kAnyDigest, .rel = "gone.dwg", .mode = "abs"})}}},
      }));
  // An existing backup is placed here, which --keep-backup must leave untouched.
  platform::WriteAllBytes(binder + ".dbuk", "older backup");
  const std::string cached = BuiltCache::DirFor(binder, 1);
  platform::CreateDirectories(cached);

  // The mode word is given in upper case and the option sits mid-list; document 2 is listed twice
  // yet reported once, and document 4 is not listed.
  fixture::Outcome r = fixture::RunMain({"pathmode", binder, "REL", "2", "1", "--keep-backup", "2", "3", "5"});
  ASSERT_EQ(r.code, 0) << r.out;
  // A recorded relative path that no longer leads to the drawing is made again.
  EXPECT_EQ(r.out,
            "  文書2 B.dwg → バインダーからの相対パス（1 ページ）\n"
            "  文書1 記録済みの相対パスをそのまま使います: " + relA + "\n"
            "  文書1 A.dwg → バインダーからの相対パス（2 ページ）\n"
            "  文書3 は管理外です（手動追加）。探し方の設定はありません。\n"
            "  文書5 A.dwg → バインダーからの相対パス（1 ページ）\n"
            "■ 3 文書の保存パス管理を変えました（図面ファイルは動かしていません）\n");
  xdwformat::Binder after = fixture::ReadBinder(binder);
  EXPECT_EQ(TagOf(after, 0, 0),
            TagBytes({.dwg = Dwg("A.dwg"), .layout = "L1", .digest = kAnyDigest, .rel = relA, .mode = "rel"}));
  EXPECT_EQ(TagOf(after, 0, 1),
            TagBytes({.dwg = Dwg("A.dwg"), .layout = "L2", .digest = kAnyDigest, .rel = relA, .mode = "rel"}));
  EXPECT_EQ(TagOf(after, 1, 0),
            TagBytes({.dwg = Dwg("B.dwg"), .layout = "L1", .digest = kAnyDigest, .rel = relB, .mode = "rel"}));
  // Document 5's stale gone.dwg is recomputed to dwg/A.dwg, while document 1's valid recorded path
  // was reused as is.
  EXPECT_EQ(TagOf(after, 4, 0),
            TagBytes({.dwg = Dwg("A.dwg"), .layout = "L1", .digest = kAnyDigest, .rel = relA, .mode = "rel"}));
  EXPECT_EQ(TagOf(after, 1, 1), "not json");
  EXPECT_EQ(TagOf(after, 1, 2), "null");
  EXPECT_EQ(platform::ReadAllBytes(binder + ".dbuk"), "older backup");
  // Unlike relink, pathmode drops the cache of a document it changed.
  EXPECT_FALSE(platform::Exists(cached));

  // "same" and "abs" touch only the mode; a stale recorded path stays too.
  r = fixture::RunMain({"pathmode", binder, "same", "4"});
  ASSERT_EQ(r.code, 0) << r.out;
  after = fixture::ReadBinder(binder);
  // Under "same", document 4 keeps gone.dwg; only its mode changes.
  EXPECT_EQ(TagOf(after, 3, 0),
            TagBytes({.dwg = Dwg("A.dwg"), .layout = "L1", .digest = kAnyDigest, .rel = "gone.dwg", .mode = "same"}));
  // Only this line is searched for, since the rest of the output is not what this step checks.
  EXPECT_NE(r.out.find("  文書4 A.dwg → バインダーと同一フォルダ（1 ページ）\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace folioset
