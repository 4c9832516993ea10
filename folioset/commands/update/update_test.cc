// "update" over stand-in binders. The fresh prints come from the build cache
// here (a build saved as the refused run before would have saved it), so the
// replacement, the carry-over and the refusals run without printing; the
// runs that print go through the scripted capture (UpdateCaptureTest below)
// or the real Sheetgrab (update_sheetgrab_test.cc).
#include <gtest/gtest.h>

#include "folioset/testsupport/binder_fixture.h"
#include "folioset/testsupport/command_run.h"
#include "folioset/commands/common/commands.h"
#include "folioset/commands/update/update.h"
#include "folioset/core/cache/built_cache.h"
#include "folioset/core/exit_code.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/shared_helpers.h"
#include "folioset/core/tags/binder_docs.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"
#include "standins/xdwapi/format/file_io.h"
#include "testsupport/capture_script.h"
#include "testsupport/temp_folder.h"
#include "testsupport/user_folders.h"
#include "text/json.h"
#include "text/json_writer.h"

namespace folioset {
namespace {

using fixture::FixturePage;
using fixture::kA3Long;
using fixture::kA4Long;
using Notes = std::vector<std::vector<std::string>>;

// One page of a fixture document: the layout recorded in its tag, the notes placed on it, and a
// recorded rotation.
struct Layout {
  std::string name;
  std::vector<std::string> notes;
  std::int32_t rotate = 0;  // as recorded in the page's tag
};

// Work folders and the build cache inside the test's folder.
class UpdateTest : public ::testing::Test {
 protected:
  // Both drawings are written before any test body runs, and plan's first digest is kept.
  // ChangePlan later rewrites plan, so its digest differs from oldDigest and update sees document
  // 1 as changed.
  UpdateTest() {
    platform::WriteAllBytes(plan, "QMDWG 1\n# plan v1\n");
    platform::WriteAllBytes(other, "QMDWG 1\n# other\n");
    oldDigest = Program::Sha256(plan);
  }
  // Dropping the cache here keeps a build saved by one test's refused run from being taken by
  // anything after it.
  ~UpdateTest() override { BuiltCache::DropAll(binder); }

  // Builds one A3-landscape page per layout. Each page is tagged with the drawing, layout, digest
  // and rotation, so the document reads as a print of that drawing.
  xdwformat::Document Doc(const std::string& name, const std::string& dwg, const std::string& digest,
                          const std::vector<Layout>& layouts) {
    std::vector<FixturePage> pages;
    for (const Layout& l : layouts) {
      FixturePage page{.notes = l.notes, .width = kA3Long, .height = kA4Long};
      // With an empty drawing path the page gets no tag, and update reports such a document as
      // hand-added and keeps it.
      if (!dwg.empty()) page.tag = fixture::TagBytes({dwg, l.name, digest, l.rotate});
      pages.push_back(page);
    }
    return fixture::Doc(name, fixture::Pages(fixture::TellApart(pages)));
  }
  // 平面図 (plan: A, B, C with notes on A and C), a hand-added document, and
  // 立面図 (other, unchanged).
  void StandardBinder() {
    // Document 3 records other's current digest, so it counts as unchanged. Only document 1 can
    // need a rebuild, and only after ChangePlan.
    fixture::WriteBinder(binder,
                         {Doc("平面図", plan, oldDigest, {{"A", {"a1"}}, {"B", {}}, {"C", {"c1", "c2"}}}),
                          Doc("メモ", "", "", {{"", {}}}), Doc("立面図", other, Program::Sha256(other), {{"E", {}}})});
  }
  void ChangePlan() { platform::WriteAllBytes(plan, "QMDWG 1\n# plan v2\n"); }

  // What an earlier refused run left in the cache for document `doc`: a build
  // of the changed drawing with these layouts.
  void CachedBuild(std::int32_t doc, const std::vector<std::string>& layouts,
                   const std::vector<std::string>& selection) {
    // The entry is saved under the digest of the drawing as it is now, so update takes it in place
    // of printing. `layouts` is the order in which the print came out and `selection` is what was
    // asked for. For example, CachedBuild(1, {"C","A","B"}, {"A","B","C"}) stands for a reordered
    // print.
    std::string digest = Program::Sha256(plan);
    std::string folder = tmp / ("built" + std::to_string(doc));
    platform::CreateDirectories(folder);
    std::vector<StagedPage> pages;
    std::vector<FixturePage> specs;
    for (const std::string& layout : layouts) {
      FixturePage page{.tag = fixture::TagBytes({plan, layout, digest}), .width = kA3Long, .height = kA4Long};
      std::string file = platform::CombinePath(folder, layout + ".xdw");
      // One single-page file per layout stands for that layout's staged page. doc.xdw merges them,
      // and its pages carry the tags.
      fixture::WriteDocument(file,
                             fixture::Pages(fixture::TellApart({FixturePage{.width = kA3Long, .height = kA4Long}})));
      pages.push_back({layout, file});
      specs.push_back(page);
    }
    std::string built = platform::CombinePath(folder, "doc.xdw");
    fixture::WriteDocument(built, fixture::Pages(fixture::TellApart(specs)));
    BuiltCache::IntMap rotations;
    // Every selected layout gets rotation 0, the same as the default rotate in the tags that Doc
    // writes.
    for (const std::string& s : selection) rotations.emplace_back(s, 0);
    BuiltCache::Save({binder, doc, plan, digest, selection, rotations, "abs"}, built, pages);
  }

  // Under the guard, as the command table runs it.
  int Update(std::vector<std::string> options = {}) {
    // capture starts as a path that is never created. A test that reaches printing therefore fails
    // with the missing-Sheetgrab message, and every other test must get its fresh print from the
    // cache.
    std::vector<std::string> args = {"update", binder, "--capture", capture};
    args.insert(args.end(), options.begin(), options.end());
    last = fixture::RunGuarded(binder, Program::Update, args);
    return last.code;
  }
  std::vector<xdwformat::Document> Documents() const { return fixture::ReadBinder(binder).documents; }

  testsupport::TempFolder tmp;
  testsupport::UserFolders folders{tmp.Path()};
  std::string binder = tmp / "Set.xbd";
  std::string plan = tmp / "plan.dwg";
  std::string other = tmp / "other.dwg";
  std::string oldDigest;
  std::string capture = tmp / "missing-capture";
  fixture::Outcome last;  // of the last Update()
};

TEST_F(UpdateTest, UnchangedDrawingsNeedNothing) {
  StandardBinder();
  std::string bytes = platform::ReadAllBytes(binder);
  EXPECT_EQ(Update(), ExitCode::kSuccess);
  // Document 2 has no tags, so it is listed as hand-added and kept. The other two match their
  // recorded digests, so the run reports that nothing needs updating.
  EXPECT_EQ(last.out,
            "■ Set.xbd  内部文書 3 件\n"
            "\n"
            "  [同一] plan.dwg  文書1 / 3ページ\n"
            "  [手動] 文書2 / 1ページ  手動追加の文書のためそのまま保持します。\n"
            "  [同一] other.dwg  文書3 / 1ページ\n"
            "\n"
            "更新の必要はありません。\n");
  EXPECT_EQ(platform::ReadAllBytes(binder), bytes);
  // The run's work folder under the test's temp folder is removed again.
  EXPECT_TRUE(platform::ListDirectory(tmp / "tmp/Folioset").empty());  // the work folder went
}

TEST_F(UpdateTest, BadArgumentsAndTargetsAreRefusedBeforeAnyWrite) {
  StandardBinder();
  std::string bytes = platform::ReadAllBytes(binder);
  // Each case must end the output with its message. The "=" spelling is refused with a hint, as
  // are 0, negatives, non-numbers and empty lists. 4294967298 is 2^32 + 2, so truncating it to 32
  // bits would give 2; it is refused too. A number past the 3 documents is refused even when named
  // among valid ones.
  struct Case {
    std::vector<std::string> options;
    std::string last;
  } cases[] = {
      {{"--DOC=2"}, "--doc は「--doc 3」または「--doc 1,3」のように空白で区切って指定してください。"},
      {{"--doc", "0"}, "--doc には 1 以上の文書番号を指定してください: 0"},
      {{"--doc", "1, x"}, "--doc には 1 以上の文書番号を指定してください: x"},
      {{"--doc", "-2"}, "--doc には 1 以上の文書番号を指定してください: -2"},
      {{"--doc", "4294967298"}, "--doc には 1 以上の文書番号を指定してください: 4294967298"},
      {{"--doc", " , "}, "--doc には 1 以上の文書番号を指定してください。"},
      {{"--doc"}, "--doc には 1 以上の文書番号を指定してください。"},
      {{"--doc", "2,4", "--doc", "1"}, "文書4 がありません（内部文書 3 件）。"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Update(c.options), ExitCode::kFailed) << c.last;
    // This is a suffix check: the output must be at least as long as the message plus its newline
    // and end with exactly that.
    EXPECT_TRUE(last.out.size() >= c.last.size() + 1 &&
                last.out.substr(last.out.size() - c.last.size() - 1) == c.last + "\n")
        << last.out;
  }
  // None of the refusals wrote to the binder.
  EXPECT_EQ(platform::ReadAllBytes(binder), bytes);
}

TEST_F(UpdateTest, MissingBinderIsRefused) {
  EXPECT_EQ(Update(), ExitCode::kFailed);
  // A missing binder produces only this one line.
  EXPECT_EQ(last.out, "バインダーがありません: " + binder + "\n");
}

TEST_F(UpdateTest, ReorderedPrintReplacesTheDocumentWithNotesOnTheirLayouts) {
  StandardBinder();
  ChangePlan();
  CachedBuild(1, {"C", "A", "B"}, {"A", "B", "C"});
  EXPECT_EQ(Update(), ExitCode::kSuccess) << last.out;
  // The digest differs, so the document is marked changed and is the one document to rebuild.
  EXPECT_TRUE(last.Printed("  [変更] plan.dwg  文書1 / 3ページ")) << last.out;
  EXPECT_TRUE(last.Printed("1 件を再作成します。"));
  EXPECT_TRUE(last.Printed("  前に作った文書をそのまま使います（印刷し直しません）"));
  EXPECT_TRUE(last.Printed("  注釈 3 件を引き継ぎました（新文書側 3 件）"));
  EXPECT_TRUE(last.Printed("  文書1 を差し替えました"));
  EXPECT_TRUE(last.Printed("■ 検証: Set.xbd"));
  // The print came out C, A, B, so c1 and c2 follow C to page 1 and a1 follows A to page 2. The
  // last two entries are the hand-added page and document 3.
  EXPECT_EQ(fixture::NotesByPage(binder), (Notes{{"c1", "c2"}, {"a1"}, {}, {}, {}}));
  auto docs = Program::ReadBinderDocs(binder, Program::FailedRead::ReadsAsNone);
  EXPECT_EQ(docs[0].Layouts, (std::vector<std::string>{"C", "A", "B"}));
  EXPECT_EQ(docs[0].Hash, Program::Sha256(plan));
  EXPECT_EQ(xdwformat::ReadFile(binder)->binder.documents[0].name, "平面図");  // the name survives
  // The replacement uses up the cache entry.
  EXPECT_FALSE(platform::Exists(BuiltCache::DirFor(binder, 1)));            // used up
}

TEST_F(UpdateTest, AVanishedLayoutIsRefusedAndThenDroppedOnRequest) {
  StandardBinder();
  ChangePlan();
  CachedBuild(1, {"B", "A"}, {"A", "B", "C"});
  std::string bytes = platform::ReadAllBytes(binder);
  // The cached build lacks C, and losing a page is refused by default. The exit code is
  // kNotAllUpdated, both the per-document line and the closing summary are printed, and the binder
  // stays unchanged.
  EXPECT_EQ(Update(), ExitCode::kNotAllUpdated);
  EXPECT_TRUE(
      last.Printed("  ✘ 文書1 レイアウトが見つかりません: C\n     ページが減るため、この文書は更新していません。"))
      << last.out;
  EXPECT_TRUE(
      last.Printed("\n■ 文書1 は更新していません（ページが減るため）。\n"
                   "  図面でレイアウト名が変更・削除された可能性があります。\n"
                   "  名前を元に戻して更新し直すか、その文書を削除して図面を入れ直してください。"));
  EXPECT_EQ(platform::ReadAllBytes(binder), bytes);
  EXPECT_TRUE(platform::Exists(BuiltCache::DirFor(binder, 1)));  // the next run takes it

  // With --allow-shrink the same cached build is taken. C's page and its two notes are dropped
  // with warnings, and the exit code still reports that not everything was updated as asked.
  EXPECT_EQ(Update({"--allow-shrink"}), ExitCode::kNotAllUpdated);
  EXPECT_TRUE(last.Printed("  前に作った文書をそのまま使います（印刷し直しません）")) << last.out;
  EXPECT_TRUE(
      last.Printed("  ⚠ 文書1 レイアウトを落として更新します: C\n"
                   "     指示によりこのまま更新します（そのページと、そこに付いていた注釈は無くなります）。"));
  EXPECT_TRUE(last.Printed("  ⚠ 文書1 注釈を引き継ぎませんでした: C（注釈 2 件）"));
  EXPECT_TRUE(
      last.Printed("\n■ 文書1 は、無くなったページや行き場のない注釈を落として更新しました。\n"
                   "  元に戻すには［更新前に戻す］をお使いください。"));
  // The build order is B, A, so a1 lands on page 2. Document 1 now has two pages, which gives four
  // entries in all.
  EXPECT_EQ(fixture::NotesByPage(binder), (Notes{{}, {"a1"}, {}, {}}));
}

// No layout is lost here, yet the second A page's note y has no page left to go on. Carrying it
// over would put it on an unrelated page, so the document is refused with the same summary as lost
// pages.
TEST_F(UpdateTest, OrphanedNotesWithoutALostLayoutAreRefusedToo) {
  // The old document has two pages of layout A, both annotated; the print has one.
  fixture::WriteBinder(binder, {Doc("平面図", plan, oldDigest, {{"A", {"x"}}, {"A", {"y"}}})});
  ChangePlan();
  CachedBuild(1, {"A"}, {"A"});
  EXPECT_EQ(Update(), ExitCode::kNotAllUpdated);
  EXPECT_TRUE(
      last.Printed("  ✘ 文書1 行き場のない注釈があります: A（注釈 1 件）\n"
                   "     引き継ぐと無関係なページに重なるため、この文書は更新していません。"))
      << last.out;
  EXPECT_TRUE(last.Printed("■ 文書1 は更新していません（ページが減るため）。"));
}

TEST_F(UpdateTest, ForceNeverTakesTheCache) {
  StandardBinder();
  CachedBuild(1, {"A", "B", "C"}, {"A", "B", "C"});
  // Here plan is unchanged and a matching cache entry exists, but --force prints anyway. The
  // missing capture program then aborts the run before verification, with kNotCollected.
  EXPECT_EQ(Update({"--force"}), ExitCode::kNotCollected);
  EXPECT_FALSE(last.Printed("  前に作った文書をそのまま使います（印刷し直しません）"));
  EXPECT_TRUE(last.Printed("  [強制] plan.dwg  文書1 / 3ページ")) << last.out;
  EXPECT_TRUE(last.Printed("  Sheetgrab が見つかりません: " + tmp / "missing-capture"));
  EXPECT_TRUE(last.Printed("  再印刷に失敗しました。中止します。"));
  EXPECT_FALSE(last.Printed("■ 検証: Set.xbd"));
}

TEST_F(UpdateTest, DocumentsNamedButLeftAloneAreNotUpdated) {
  StandardBinder();
  platform::DeleteFile(other);
  std::string bytes = platform::ReadAllBytes(binder);
  // Naming a hand-added document and one whose drawing is missing leaves both alone. Because they
  // were asked for, the run ends with kNotAllUpdated and a summary naming them, not with "nothing
  // to update".
  EXPECT_EQ(Update({"--doc", "2,3"}), ExitCode::kNotAllUpdated);
  EXPECT_TRUE(last.Printed("  文書2, 文書3 だけを対象にします。"));
  EXPECT_TRUE(last.Printed("  [欠落] other.dwg  DWG が見つかりません。触りません。"));
  EXPECT_FALSE(last.Printed("更新の必要はありません。")) << last.out;
  EXPECT_TRUE(
      last.Printed("■ 文書2, 文書3 は指定されましたが更新していません（手動追加・頁の混在・DWG "
                   "欠落のため、そのまま保持しました）。"));
  EXPECT_EQ(platform::ReadAllBytes(binder), bytes);
  // Without "--doc" they are left alone by design.
  EXPECT_EQ(Update(), ExitCode::kSuccess);
}

TEST(LostLayoutsTest, NamesWhatNoBuiltPageCarriesOrThePagesMissing) {
  // A binder document whose page count equals its number of recorded layouts; an empty string
  // stands for a page without a layout name.
  auto doc = [](std::vector<std::string> layouts) {
    Program::BinderDoc d;
    d.Pages = std::int32_t(layouts.size());
    d.Layouts = std::move(layouts);
    return d;
  };
  // A build with one page per layout, each backed by a file named after the layout.
  auto build = [](std::vector<std::string> layouts) {
    Program::BuildResult b;
    for (const std::string& l : layouts) b.Pages.push_back({l, l + ".xdw"});
    return b;
  };
  // The cases show how lost layouts are worked out. Names are compared without regard to letter
  // case, and lost names are listed in selection order. With no layouts recorded, three pages
  // built as one is reported as "2 pages' worth", while more pages lose nothing. A page without a
  // name is reported by its 1-based position, here page 2.
  struct Case {
    const char* what;
    Program::BinderDoc doc;
    std::vector<std::string> selection;
    Program::BuildResult build;
    std::vector<std::string> lost;
  } cases[] = {
      {"all carried", doc({"A", "B"}), {"A", "B"}, build({"B", "A"}), {}},
      {"letter case ignored", doc({"Plan", "B"}), {"Plan", "B"}, build({"PLAN", "b"}), {}},
      {"one gone, in selection order", doc({"A", "B", "C"}), {"A", "B", "C"}, build({"B"}), {"A", "C"}},
      {"no layouts recorded, two pages fewer", doc({"", "", ""}), {}, build({"X"}), {"2 ページ分"}},
      {"no layouts recorded, more pages", doc({""}), {}, build({"X", "Y"}), {}},
      {"a page without a layout name", doc({"A", "", "B"}), {"A", "B"}, build({"A", "B"}), {"2 ページ目"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Program::LostLayouts(c.doc, c.selection, c.build), c.lost) << c.what;
}

TEST_F(UpdateTest, ADrawingFoundElsewhereShowsBothPaths) {
  // Recorded at a folder that is gone; found through the relative path.
  std::string recorded = tmp / "old/plan.dwg";
  // The tag records an absolute path under a folder that never exists.
  std::string tag = fixture::TagBytes({recorded, "A", oldDigest});
  // The lengths 13 and 16 are those of the quoted fragments being replaced. After the edit the tag
  // records plan.dwg relative to the binder and the relative path mode.
  tag.replace(tag.find("\"dwgRel\":null"), 13, "\"dwgRel\":\"plan.dwg\"");
  tag.replace(tag.find("\"pathMode\":\"abs\""), 16, "\"pathMode\":\"rel\"");
  fixture::WriteBinder(binder, {fixture::Doc("", fixture::Pages(fixture::TellApart({FixturePage{
                                                     .tag = tag, .width = kA3Long, .height = kA4Long}})))});
  EXPECT_EQ(Update(), ExitCode::kSuccess) << last.out;
  // The drawing is found through the relative path, and its digest matches, so it counts as
  // unchanged. Both the recorded and the actual path are printed beneath it.
  EXPECT_TRUE(last.Printed("  [同一] plan.dwg  文書1 / 1ページ\n        記録 " + recorded + "\n        実際 " + plan))
      << last.out;
}

TEST_F(UpdateTest, TheLastDocumentCanBeNamed) {
  StandardBinder();
  // Document 3 is unchanged, but naming it with --doc prints it as forced. The missing capture
  // program then gives kNotCollected.
  EXPECT_EQ(Update({"--doc", "3"}), ExitCode::kNotCollected) << last.out;
  EXPECT_TRUE(last.Printed("  文書3 だけを対象にします。")) << last.out;
  EXPECT_TRUE(last.Printed("  [強制] other.dwg  文書3 / 1ページ"));
}

// A list of layout names for the capture stand-in's settings.
text::JsonValue Names(const std::vector<std::string>& list) {
  text::JsonValue array = text::JsonValue::Array();
  for (const std::string& name : list) array.Push(text::JsonValue::String(name));
  return array;
}

// The same runs printing through the scripted capture stand-in.
class UpdateCaptureTest : public UpdateTest {
 protected:
  UpdateCaptureTest() { capture = testsupport::CaptureScript::Program(); }
  // The capture's own manifest, listing only `layouts` of what it staged for
  // A, B and C, under `digest`.
  std::string ManifestOf(const std::vector<std::string>& layouts, const std::string& digest) {
    text::JsonWriter out(true);
    out.BeginObject();
    out.Key("dwg").String(plan);
    out.Key("dwgSha256").String(digest);
    out.Key("pages").BeginArray();
    int index = 0;
    for (const std::string& layout : layouts) {
      int position = layout == "A" ? 1 : layout == "B" ? 2 : 3;
      out.BeginObject();
      out.Key("index").Int(++index);
      out.Key("layout").String(layout);
      out.Key("file").String("plan__0" + std::to_string(position) + "_" + layout + ".xdw");
      out.EndObject();
    }
    out.EndArray();
    out.EndObject();
    return out.Text();
  }
  testsupport::CaptureScript script{tmp.Path()};
};

// Without a cache entry the changed drawing is printed once, asking for all three layouts joined
// by "|" into a staging folder. The notes stay on their layouts, no cache entry is left behind and
// the work folder is emptied.
TEST_F(UpdateCaptureTest, AChangedDrawingIsPrintedAgainAndReplaced) {
  StandardBinder();
  ChangePlan();
  EXPECT_EQ(Update(), ExitCode::kSuccess) << last.out;
  auto runs = script.Runs();
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_EQ(runs[0].size(), 5u);
  EXPECT_EQ(std::vector<std::string>(runs[0].begin(), runs[0].begin() + 4),
            (std::vector<std::string>{plan, "--layouts", "A|B|C", "--staging"}));
  EXPECT_EQ(platform::FileNameOf(runs[0][4]), "staging");
  EXPECT_EQ(fixture::NotesByPage(binder), (Notes{{"a1"}, {}, {"c1", "c2"}, {}, {}}));
  EXPECT_EQ(Program::ReadBinderDocs(binder, Program::FailedRead::ReadsAsNone)[0].Hash, Program::Sha256(plan));
  EXPECT_FALSE(platform::Exists(BuiltCache::DirFor(binder, 1)));
  EXPECT_TRUE(platform::ListDirectory(folders.Temp() + "/Folioset").empty());
}

// In every case document 1 is replaced from the cache first, then document 3's print fails. The
// run stops with kNotCollected, never reaches verification, and the binder returns to its bytes
// from before the run, undoing the replacement as well.
TEST_F(UpdateCaptureTest, PrintsNotCollectedEndTheRunAndUndoItsWrites) {
  using text::JsonValue;
  const std::string failed = "  再印刷に失敗しました。中止します。";
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, JsonValue>> script;  // document 3 prints its layout E
    std::string line;
  } cases[] = {
      {"exit code 2", {{"exitCode", JsonValue::Int(2)}}, failed},
      {"no manifest", {{"writeManifest", JsonValue::Bool(false)}}, "  マニフェストが見つかりません: "},
      {"another drawing's manifest", {{"manifestDwg", JsonValue::String(tmp / "elsewhere/other.dwg")}},
       "  マニフェストが見つかりません: "},
      // Exit code 1 is "none of the layouts is left" only when the drawing's listing says so.
      {"1 while the listing has the layout", {{"exitCode", JsonValue::Int(1)}, {"layouts", Names({"E"})}}, failed},
      {"1 while the listing has it in other letters", {{"exitCode", JsonValue::Int(1)}, {"layouts", Names({"X", "e"})}},
       failed},
      {"1 and the listing fails",
       {{"exitCode", JsonValue::Int(1)}, {"layouts", Names({"X"})}, {"scanExitCode", JsonValue::Int(1)}}, failed},
      {"1 and no listing",
       {{"exitCode", JsonValue::Int(1)}, {"layouts", Names({"X"})}, {"scanText", JsonValue::String("Sheetgrab 1.0")}},
       failed},
      {"2 while the listing lacks the layout", {{"exitCode", JsonValue::Int(2)}, {"layouts", Names({"X"})}}, failed},
  };
  int n = 0;
  // Exit code 1 is taken as "no layout left" only when a working listing lacks the asked layout
  // under any letter case. Every other combination here, and exit code 2, counts as a failed
  // print.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string folder = tmp / ("case" + std::to_string(++n));
    platform::CreateDirectories(folder);
    // Each case has its own folder and script, so settings from one case do not carry into the
    // next.
    testsupport::CaptureScript script(folder);
    // Document 1 comes from the cache and is replaced; document 3 must print.
    platform::WriteAllBytes(other, "QMDWG 1\n# other\n");
    StandardBinder();
    ChangePlan();
    platform::WriteAllBytes(other, "QMDWG 1\n# other v2\n");
    CachedBuild(1, {"A", "B", "C"}, {"A", "B", "C"});
    std::string bytes = platform::ReadAllBytes(binder);
    for (const auto& [member, value] : c.script) script.Set(member, value);
    EXPECT_EQ(Update(), ExitCode::kNotCollected) << last.out;
    EXPECT_TRUE(last.Printed("  文書1 を差し替えました")) << last.out;
    EXPECT_NE(last.out.find(c.line), std::string::npos) << last.out;
    EXPECT_FALSE(last.Printed("■ 検証: Set.xbd"));
    EXPECT_TRUE(platform::ReadAllBytes(binder) == bytes);
    // Dropping the cache entry keeps the next case's document 1 from using this case's entry.
    BuiltCache::DropAll(binder);
  }
}

// Without a layout name to ask for, no listing can tell that none is left.
TEST_F(UpdateCaptureTest, ExitCode1OfAPrintOfUnnamedLayoutsIsAFailedPrint) {
  // The only page has no layout name, so there is no name whose absence a listing could confirm,
  // and exit code 1 stays a failed print.
  fixture::WriteBinder(binder, {Doc("平面図", plan, oldDigest, {{"", {"n1"}}})});
  ChangePlan();
  const std::string bytes = platform::ReadAllBytes(binder);
  script.Set("exitCode", text::JsonValue::Int(1));
  script.Set("layouts", Names({"X"}));
  EXPECT_EQ(Update(), ExitCode::kNotCollected) << last.out;
  EXPECT_TRUE(last.Printed("  再印刷に失敗しました。中止します。")) << last.out;
  EXPECT_TRUE(platform::ReadAllBytes(binder) == bytes);
}

// A manifest cut off mid-object is a read error of its own. The run fails with the reader's error
// rather than "manifest not found", and the binder is unchanged.
TEST_F(UpdateCaptureTest, ADamagedManifestOfTheDrawingEndsWithTheReadersError) {
  StandardBinder();
  ChangePlan();
  std::string bytes = platform::ReadAllBytes(binder);
  script.Set("manifestText", text::JsonValue::String("{\"dwg\":"));
  EXPECT_EQ(Update(), ExitCode::kFailed) << last.out;
  EXPECT_NE(last.out.find("\nエラー: "), std::string::npos) << last.out;
  EXPECT_EQ(last.out.find("マニフェストが見つかりません"), std::string::npos) << last.out;
  EXPECT_EQ(platform::ReadAllBytes(binder), bytes);
}

TEST_F(UpdateCaptureTest, ARefusedBuildIsKeptOnlyUnderTheDigestItWasPrintedFrom) {
  StandardBinder();
  ChangePlan();
  // The drawing changed again between the digest and the print.
  script.Set("manifestText", text::JsonValue::String(ManifestOf({"A", "B"}, std::string(64, 'F'))));
  // The manifest's digest is 64 "F"s, which differs from the digest that update took. The print is
  // refused for missing C, and because its source no longer matches, it is not cached.
  EXPECT_EQ(Update(), ExitCode::kNotAllUpdated) << last.out;
  EXPECT_TRUE(last.Printed("  ✘ 文書1 レイアウトが見つかりません: C"));
  EXPECT_FALSE(platform::Exists(BuiltCache::DirFor(binder, 1)));

  // Printed from what was hashed: kept, and the next run takes it.
  script.Set("manifestText", text::JsonValue::String(ManifestOf({"A", "B"}, Program::Sha256(plan))));
  // This time the manifest's digest matches the drawing, so the refused build is kept under it.
  EXPECT_EQ(Update(), ExitCode::kNotAllUpdated);
  EXPECT_TRUE(platform::Exists(BuiltCache::DirFor(binder, 1)));
  EXPECT_EQ(script.Runs().size(), 2u);
  // The kept build is taken with --allow-shrink: there is no second print, C is dropped and a1
  // stays on A.
  EXPECT_EQ(Update({"--allow-shrink"}), ExitCode::kNotAllUpdated);
  EXPECT_EQ(script.Runs().size(), 2u);  // not printed again
  EXPECT_TRUE(last.Printed("  前に作った文書をそのまま使います（印刷し直しません）"));
  EXPECT_EQ(fixture::NotesByPage(binder), (Notes{{"a1"}, {}, {}, {}}));
}

// The middle page's tag is removed, so it reads as added by hand. Update splits document 2 into
// three, which moves the named target 3 to 5 and adds target 4 for the second plan piece.
TEST_F(UpdateCaptureTest, ASplitRenumbersTheTargets) {
  // 1: hand; 2: plan A, a page added by hand, plan C; 3: other.
  fixture::WriteBinder(binder,
                       {Doc("メモ", "", "", {{"", {}}}),
                        [&] {
                          auto d = Doc("平面図", plan, oldDigest, {{"A", {"a1"}}, {"H", {"h1"}}, {"C", {"c1"}}});
                          d.pages[1].userAttributes.clear();
                          return d;
                        }(),
                        Doc("立面図", other, Program::Sha256(other), {{"E", {"e1"}}})});
  EXPECT_EQ(Update({"--doc", "2,3"}), ExitCode::kSuccess) << last.out;
  EXPECT_TRUE(last.Printed(
      "  [分割] 文書2 (3頁) に手動頁が混ざっていたため 3 文書に分けました: plan(1頁) / 手動(1頁) / plan(1頁)"))
      << last.out;
  EXPECT_TRUE(last.Printed("  分割後の内部文書 5 件\n"));
  EXPECT_TRUE(last.Printed("  対象の文書番号が 文書2, 文書3 → 文書2, 文書4, 文書5 に変わりました。\n"));
  EXPECT_TRUE(last.Printed("  文書2, 文書4, 文書5 だけを対象にします。\n"));
  EXPECT_TRUE(last.Printed("3 件を再作成します。"));
  auto runs = script.Runs();
  ASSERT_EQ(runs.size(), 3u);
  // runs[i][2] is the value after --layouts, so each plan piece is printed on its own. The third
  // run prints the other drawing.
  EXPECT_EQ(runs[0][2], "A");
  EXPECT_EQ(runs[1][2], "C");
  EXPECT_EQ(runs[2][0], other);
  EXPECT_EQ(fixture::NotesByPage(binder), (Notes{{}, {"a1"}, {"h1"}, {"c1"}, {"e1"}}));
  std::vector<std::string> names;
  xdwformat::Content content = *xdwformat::ReadFile(binder);
  for (const auto& d : content.binder.documents) names.push_back(d.name);
  // The hand piece and the second plan piece are named after the original document with suffixes,
  // and their notes stay in place.
  EXPECT_EQ(names, (std::vector<std::string>{"メモ", "平面図", "平面図 (手動)", "平面図 (2)", "立面図"}));
}

// The summaries of a document left as it was, by what is in the way.
const std::string kPagesLost =
    "\n■ 文書1 は更新していません（ページが減るため）。\n"
    "  図面でレイアウト名が変更・削除された可能性があります。\n"
    "  名前を元に戻して更新し直すか、その文書を削除して図面を入れ直してください。\n";
// Several summaries can end one run; in the case with two causes, the lost-pages summary comes
// before the unnamed-page one.
const std::string kUnnamed =
    "\n■ 文書1 は更新していません（レイアウトに名前のないページがあるため）。\n"
    "  図面でそのレイアウトに名前を付けると、更新で作り直せるようになります。\n";
const std::string kUnprintableName =
    "\n■ 文書1 は更新していません（レイアウト名を印刷に渡せないため）。\n"
    "  図面でそのレイアウトの名前を変えてから、更新し直してください。\n";
const std::string kUnturnable =
    "\n■ 文書1 は更新していません（記録された回転でページを回せないため）。\n"
    "  その文書を削除して図面を入れ直してください。\n";

// Document 1 of `layouts` cannot be rebuilt whole and is left as it is;
// document 2, of the same drawing, comes from the cache and is replaced.
TEST_F(UpdateCaptureTest, ADocumentThatCannotBeRebuiltWholeIsRefusedOnItsOwn) {
  using text::JsonValue;
  // Builds the script's "pages" setting, a count of staged pages per layout; 0 stages the layout
  // without a page.
  auto pages = [](std::vector<std::pair<std::string, int>> counts) {
    JsonValue object = JsonValue::Object();
    for (const auto& [layout, count] : counts) object.Set(layout, JsonValue::Int(count));
    return object;
  };
  // Per case: the layouts of document 1, the script settings, the update options, the lines that
  // must be printed, and the summary that must end the output.
  struct Case {
    const char* what;
    std::vector<Layout> layouts;
    std::vector<std::pair<const char*, JsonValue>> script;
    std::vector<std::string> options;
    std::vector<std::string> lines;
    std::string summary;  // the end of the output
  } cases[] = {
      {"a layout staged without a page", {{"A", {"a1"}}, {"B", {}}, {"C", {"c1"}}}, {{"pages", pages({{"B", 0}})}}, {},
       {"  ✘ 文書1 レイアウトが見つかりません: B"}, kPagesLost},
      {"no layout staged with a page, even when allowed", {{"A", {"a1"}}, {"B", {}}},
       {{"pages", pages({{"A", 0}, {"B", 0}})}}, {"--allow-shrink"}, {"  ✘ 文書1 レイアウトが見つかりません: A, B"},
       kPagesLost},
      {"a page without a layout name", {{"A", {"a1"}}, {"", {}}, {"C", {}}}, {}, {},
       {"  ✘ 文書1 レイアウトに名前のないページがあります: 2 ページ目"}, kUnnamed},
      {"a page without a layout name beside a vanished layout", {{"A", {"a1"}}, {"", {}}, {"C", {}}},
       {{"pages", pages({{"C", 0}})}}, {},
       {"  ✘ 文書1 レイアウトが見つかりません: C", "  ✘ 文書1 レイアウトに名前のないページがあります: 2 ページ目"},
       kPagesLost + kUnnamed},
      {"every layout renamed, even when allowed", {{"A", {"a1"}}, {"b", {}}},
       {{"exitCode", JsonValue::Int(1)}, {"layouts", Names({"X", "Y"})}}, {"--allow-shrink"},
       {"  ✘ 文書1 レイアウトが見つかりません: A, b"}, kPagesLost},
      {"a layout read as an option", {{"A", {"a1"}}, {"--staging", {}}}, {}, {},
       {"  ✘ 文書1 レイアウト名「--staging」は Sheetgrab のオプションと同じ綴りか「|」を含むため、印刷できません。"},
       kUnprintableName},
      {"a layout split at a bar", {{"A|B", {}}}, {}, {},
       {"  ✘ 文書1 レイアウト名「A|B」は Sheetgrab のオプションと同じ綴りか「|」を含むため、印刷できません。"},
       kUnprintableName},
      {"a layout holding a NUL", {{"A", {"a1"}}, {std::string("B\0C", 3), {}}}, {}, {},
       {"  ✘ 文書1 レイアウト名「B␀C」は NUL 文字を含むため、印刷できません。"}, kUnprintableName},
      {"a rotation the API refuses", {{"A", {"a1"}}, {"B", {}, 45}}, {}, {},
       {"  ✘ 文書1 レイアウト「B」に記録された回転 45° は 90° の倍数でないため、ページを回せません。"}, kUnturnable},
      // The remainder of a negative angle is negative.
      {"a negative rotation the API refuses", {{"A", {"a1"}}, {"B", {}, -45}}, {}, {},
       {"  ✘ 文書1 レイアウト「B」に記録された回転 -45° は 90° の倍数でないため、ページを回せません。"}, kUnturnable},
  };
  // Both documents record plan at oldDigest, so both are changed. Only document 2 has a cache
  // entry, so document 1 goes to the script and is refused on its own.
  ChangePlan();
  int n = 0;
  for (const Case& c : cases) {
    std::string folder = tmp / ("case" + std::to_string(++n));
    platform::CreateDirectories(folder);
    testsupport::CaptureScript script(folder);
    for (const auto& [member, value] : c.script) script.Set(member, value);
    fixture::WriteBinder(binder,
                         {Doc("平面図", plan, oldDigest, c.layouts), Doc("立面図", plan, oldDigest, {{"E", {"e1"}}})});
    // Document 2's layout E is cached, so it is replaced in every case whatever happens to
    // document 1.
    CachedBuild(2, {"E"}, {"E"});
    const Notes notesBefore = fixture::NotesByPage(binder);
    EXPECT_EQ(Update(c.options), ExitCode::kNotAllUpdated) << c.what << "\n" << last.out;
    for (const std::string& line : c.lines) EXPECT_TRUE(last.Printed(line)) << c.what << "\n" << last.out;
    EXPECT_TRUE(last.Printed("  文書2 を差し替えました")) << c.what;
    EXPECT_TRUE(last.out.ends_with(c.summary)) << c.what << "\n" << last.out;
    // The hint about renamed or deleted layouts appears only when the lost-pages summary is
    // expected.
    EXPECT_EQ(last.out.find("変更・削除") != std::string::npos, c.summary.find("変更・削除") != std::string::npos)
        << c.what;
    std::vector<Program::BinderDoc> docs = Program::ReadBinderDocs(binder, Program::FailedRead::ReadsAsNone);
    ASSERT_EQ(docs.size(), 2u) << c.what;
    // Document 1 keeps its old digest, its page count and its notes, so a refusal leaves it
    // exactly as it was.
    EXPECT_EQ(docs[0].Hash, oldDigest) << c.what;  // untouched
    EXPECT_EQ(docs[0].Pages, std::int32_t(c.layouts.size())) << c.what;
    EXPECT_EQ(docs[1].Hash, Program::Sha256(plan)) << c.what;
    EXPECT_EQ(fixture::NotesByPage(binder), notesBefore) << c.what;
    BuiltCache::DropAll(binder);
  }
}

TEST_F(UpdateCaptureTest, LayoutsStagedAsSeveralPagesOrNoneKeepTheirNames) {
  using text::JsonValue;
  StandardBinder();
  ChangePlan();
  // A comes out as two sheets: every merged page carries the layout it came from.
  JsonValue pages = JsonValue::Object();
  pages.Set("A", JsonValue::Int(2));
  script.Set("pages", pages);
  EXPECT_EQ(Update(), ExitCode::kSuccess) << last.out;
  EXPECT_TRUE(last.Printed("  結合結果: 4 ページ")) << last.out;
  EXPECT_FALSE(last.Printed("  警告: ページ数が一致しません (期待 3)"));
  EXPECT_TRUE(last.Printed("  出自属性を 4 ページに書き込み"));
  std::vector<Program::BinderDoc> docs = Program::ReadBinderDocs(binder, Program::FailedRead::ReadsAsNone);
  EXPECT_EQ(docs[0].Layouts, (std::vector<std::string>{"A", "A", "B", "C"}));
  // a1 stays on the first A page, and c1 and c2 move to page 4 where C now is.
  EXPECT_EQ(fixture::NotesByPage(binder), (Notes{{"a1"}, {}, {}, {"c1", "c2"}, {}, {}}));

  // C staged as no page, allowed: C is reported lost and its notes given up.
  platform::WriteAllBytes(plan, "QMDWG 1\n# plan v3\n");
  // A fresh object replaces the earlier setting, so A is back to one page and only C is staged
  // without one.
  pages = JsonValue::Object();
  pages.Set("C", JsonValue::Int(0));
  script.Set("pages", pages);
  EXPECT_EQ(Update({"--allow-shrink"}), ExitCode::kNotAllUpdated) << last.out;
  EXPECT_TRUE(last.Printed("  ⚠ 文書1 レイアウトを落として更新します: C")) << last.out;
  EXPECT_TRUE(last.Printed("  ⚠ 文書1 注釈を引き継ぎませんでした: C（注釈 2 件）")) << last.out;
  docs = Program::ReadBinderDocs(binder, Program::FailedRead::ReadsAsNone);
  EXPECT_EQ(docs[0].Layouts, (std::vector<std::string>{"A", "B"}));
  // Document 1 is down to A and B, and C's two notes are gone.
  EXPECT_EQ(fixture::NotesByPage(binder), (Notes{{"a1"}, {}, {}, {}}));
}

TEST_F(UpdateCaptureTest, APageWithoutALayoutNameIsDroppedOnlyOnRequest) {
  fixture::WriteBinder(binder, {Doc("平面図", plan, oldDigest, {{"A", {"a1"}}, {"", {"n1"}}})});
  ChangePlan();
  // The page without a layout name can only be dropped on request, and its note n1 is dropped with
  // it.
  EXPECT_EQ(Update({"--allow-shrink"}), ExitCode::kNotAllUpdated) << last.out;
  EXPECT_TRUE(last.Printed("  ⚠ 文書1 レイアウトを落として更新します: 2 ページ目")) << last.out;
  EXPECT_TRUE(last.Printed("  ⚠ 文書1 注釈を引き継ぎませんでした: 2 ページ目（注釈 1 件）")) << last.out;
  EXPECT_EQ(fixture::NotesByPage(binder), (Notes{{"a1"}}));
}

// A name of one character cannot be set, so the file a document is inserted
// from names it: the split's runs and the rebuilt document carry the drawing's.
TEST_F(UpdateCaptureTest, ADrawingOfAOneCharacterNameNamesItsDocuments) {
  const std::string p = tmp / "P.dwg";
  platform::WriteAllBytes(p, "QMDWG 1\n# p v1\n");
  const std::string digest = Program::Sha256(p);
  // The hand page loses its tag, so this document is split. Both documents of P start unnamed, and
  // the names come from the file each piece is inserted from.
  xdwformat::Document mixed = Doc("", p, digest, {{"A", {}}, {"H", {}}});
  mixed.pages[1].userAttributes.clear();
  fixture::WriteBinder(binder, {mixed, Doc("", p, digest, {{"B", {}}})});
  platform::WriteAllBytes(p, "QMDWG 1\n# p v2\n");
  EXPECT_EQ(Update(), ExitCode::kSuccess) << last.out;
  std::vector<std::string> names;
  for (const auto& d : Documents()) names.push_back(d.name);
  EXPECT_EQ(names, (std::vector<std::string>{"P", "P (手動)", "P"}));
}

// A name of one character outside the ANSI code page cannot be a file's name
// there either: the document is replaced all the same, under its work file's
// name and with the warning, and the other documents are updated too.
TEST_F(UpdateCaptureTest, ADrawingOfAOneCharacterNameOutsideTheAnsiCodePageIsOnlyWarnedAbout) {
  const std::string e = tmp / "é.dwg";
  platform::WriteAllBytes(e, "QMDWG 1\n# e v1\n");
  // The first document's drawing has a one-character name outside the ANSI code page. The warning
  // comes just before its replacement line, and the document ends up named after its work file,
  // "doc".
  fixture::WriteBinder(binder, {Doc("", e, Program::Sha256(e), {{"A", {"a1"}}}), Doc("平面図", plan, oldDigest, {{"B", {}}})});
  platform::WriteAllBytes(e, "QMDWG 1\n# e v2\n");
  ChangePlan();
  EXPECT_EQ(Update(), ExitCode::kSuccess) << last.out;
  EXPECT_TRUE(last.Printed("  ※ 文書名「é」は短すぎるため設定できません（DocuWorks は 2 文字以上）。あとで名前を変更してください。\n"
                           "  文書1 を差し替えました"))
      << last.out;
  EXPECT_TRUE(last.Printed("  文書2 を差し替えました"));
  std::vector<Program::BinderDoc> docs = Program::ReadBinderDocs(binder, Program::FailedRead::ReadsAsNone);
  ASSERT_EQ(docs.size(), 2u);
  EXPECT_EQ(docs[0].Hash, Program::Sha256(e));
  EXPECT_EQ(docs[1].Hash, Program::Sha256(plan));
  EXPECT_EQ(fixture::NotesByPage(binder), (Notes{{"a1"}, {}}));
  EXPECT_EQ(Documents()[0].name, "doc");
}

// A drawing path that holds a NUL names no file: that document is missing and
// left alone, the others are updated.
TEST_F(UpdateCaptureTest, ADrawingPathHoldingANulIsMissingAndTheOthersAreUpdated) {
  // The explicit length keeps the NUL inside the path. The file name shows it as ␀, and such a
  // path names no file, so the document is reported missing.
  const std::string nul = plan + std::string("\0.dwg", 5);
  fixture::WriteBinder(binder, {Doc("壊れ", nul, oldDigest, {{"A", {}}}), Doc("平面図", plan, oldDigest, {{"B", {}}})});
  ChangePlan();
  // The missing drawing was not named with --doc, so it is just kept and the run still succeeds
  // once document 2 is replaced.
  EXPECT_EQ(Update(), ExitCode::kSuccess) << last.out;
  EXPECT_TRUE(last.Printed("  [欠落] plan.dwg␀.dwg  DWG が見つかりません。触りません。")) << last.out;
  EXPECT_TRUE(last.Printed("  文書2 を差し替えました")) << last.out;
  std::vector<Program::BinderDoc> docs = Program::ReadBinderDocs(binder, Program::FailedRead::ReadsAsNone);
  ASSERT_EQ(docs.size(), 2u);
  // The missing document's record, including the NUL, survives the rewrite of the binder.
  EXPECT_EQ(docs[0].Recorded, nul);
  EXPECT_EQ(docs[1].Hash, Program::Sha256(plan));
}

TEST_F(UpdateCaptureTest, EachPrintTakesOnlyTheManifestItWroteItself) {
  // Two documents of one drawing: the second print writes no manifest, and
  // the first one's, still in the staging folder, must not stand in for it.
  fixture::WriteBinder(binder,
                       {Doc("平面図", plan, oldDigest, {{"A", {}}}), Doc("平面図2", plan, oldDigest, {{"B", {}}})});
  ChangePlan();
  std::string bytes = platform::ReadAllBytes(binder);
  // Only the first run writes a manifest. The second print must not take the first one's manifest
  // left in staging, so it fails and the replacement of document 1 is undone.
  script.Set("manifestRuns", text::JsonValue::Int(1));
  EXPECT_EQ(Update(), ExitCode::kNotCollected) << last.out;
  EXPECT_EQ(script.Runs().size(), 2u);
  EXPECT_TRUE(last.Printed("  文書1 を差し替えました")) << last.out;
  EXPECT_NE(last.out.find("  マニフェストが見つかりません: "), std::string::npos) << last.out;
  EXPECT_EQ(platform::ReadAllBytes(binder), bytes);
}

TEST_F(UpdateCaptureTest, RecordedRotationsTurnTheFreshPrint) {
  // Only layout A's tag records a rotation of 90.
  std::string turned = fixture::TagBytes({plan, "A", oldDigest, /*rotate=*/90});
  fixture::WriteBinder(
      binder,
      {fixture::Doc(
          "平面図",
          fixture::Pages(fixture::TellApart(
              {FixturePage{.tag = turned, .notes = {"a1"}, .width = kA3Long, .height = kA4Long},
               FixturePage{.tag = fixture::TagBytes({plan, "B", oldDigest}), .width = kA3Long, .height = kA4Long}})))});
  ChangePlan();
  EXPECT_EQ(Update(), ExitCode::kSuccess) << last.out;
  // Both pages get their tags back, and only the A page is turned by its recorded rotation.
  EXPECT_TRUE(last.Printed("  出自属性を 2 ページに書き込み、1 ページに記憶された回転を適用")) << last.out;
  EXPECT_EQ(Program::ReadBinderDocs(binder, Program::FailedRead::ReadsAsNone)[0].Rotates,
            (std::vector<std::int32_t>{90, 0}));
  const std::vector<xdwformat::Page> pages = Documents()[0].pages;
  EXPECT_EQ(pages[0].rotation, 90);
  EXPECT_EQ(pages[1].rotation, 0);
}

TEST_F(UpdateCaptureTest, TwoMixedDocumentsAreSplitFromTheBackAndTheCacheIsDropped) {
  auto mixed = [&](const std::string& name, const std::string& dwg, const std::string& layout, const char* note,
                   const char* handNote) {
    xdwformat::Document d = Doc(name, dwg, Program::Sha256(dwg), {{layout, {note}}, {"H", {handNote}}});
    d.pages[1].userAttributes.clear();
    return d;
  };
  // Both drawings are unchanged, so the run only splits documents 1 and 3 into their tagged and
  // hand pieces, giving five documents.
  fixture::WriteBinder(
      binder, {mixed("平面図", plan, "A", "a1", "h1"), Doc("立面図", other, Program::Sha256(other), {{"E", {"e1"}}}),
               mixed("断面図", other, "F", "f1", "g1")});
  CachedBuild(2, {"E"}, {"E"});
  EXPECT_EQ(Update(), ExitCode::kSuccess) << last.out;
  EXPECT_TRUE(last.Printed("  分割後の内部文書 5 件")) << last.out;
  std::vector<std::string> names;
  for (const auto& d : Documents()) names.push_back(d.name);
  EXPECT_EQ(names, (std::vector<std::string>{"平面図", "平面図 (手動)", "立面図", "断面図", "断面図 (手動)"}));
  EXPECT_EQ(fixture::NotesByPage(binder), (Notes{{"a1"}, {"h1"}, {"e1"}, {"f1"}, {"g1"}}));
  // The split moves document 2 to 3, so its cache entry is dropped instead of being taken under a
  // number that no longer matches.
  EXPECT_FALSE(platform::Exists(BuiltCache::DirFor(binder, 2)));  // numbers moved: every entry goes
}

TEST_F(UpdateCaptureTest, APrintRefusedForItsOrphanedNotesWaitsInTheCache) {
  fixture::WriteBinder(binder, {Doc("平面図", plan, oldDigest, {{"A", {"x"}}, {"A", {"y"}}})});
  ChangePlan();
  // The fresh print has one A page for two annotated ones, so it is refused but kept in the cache.
  EXPECT_EQ(Update(), ExitCode::kNotAllUpdated) << last.out;
  EXPECT_TRUE(last.Printed("  ✘ 文書1 行き場のない注釈があります: A（注釈 1 件）")) << last.out;
  EXPECT_TRUE(platform::Exists(BuiltCache::DirFor(binder, 1)));
  // The second run takes the cached print without printing again. Only the first page's note x
  // survives.
  EXPECT_EQ(Update({"--allow-shrink"}), ExitCode::kNotAllUpdated) << last.out;
  EXPECT_EQ(script.Runs().size(), 1u);  // taken from the cache
  EXPECT_EQ(fixture::NotesByPage(binder), (Notes{{"x"}}));
}

TEST_F(UpdateCaptureTest, AnUnnamedDocumentTakesItsDrawingsName) {
  fixture::WriteBinder(binder, {Doc("", plan, oldDigest, {{"A", {}}})});
  ChangePlan();
  EXPECT_EQ(Update(), ExitCode::kSuccess) << last.out;
  // An unnamed document takes the name of its drawing's file without the extension.
  EXPECT_EQ(xdwformat::ReadFile(binder)->binder.documents[0].name, "plan");
}

}  // namespace
}  // namespace folioset
