/*
 * Drives the status command end to end on binders built in a temporary folder, checking both its
 * text report and its one-line JSON. Each test writes the binder and the files beside it
 * (drawings, the .dbuk-run marker, .dbuk copies), may hold some of them open with fixture::Holder,
 * then runs the handler through Status or the whole program through RunMain or Program::Main. The
 * text report is compared byte for byte, while the JSON is parsed and checked member by member.
 * Paths are made absolute with platform::FullPath, so expected messages can be built from the same
 * full paths the command reports.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "folioset/testsupport/binder_fixture.h"
#include "folioset/testsupport/command_run.h"
#include "folioset/testsupport/file_holder.h"
#include "folioset/testsupport/instant_patience.h"
#include "folioset/commands/common/commands.h"
#include "folioset/entry/program_entry.h"
#include "folioset/core/json/app_json.h"
#include "folioset/core/operation_error.h"
#include "folioset/core/shared_helpers.h"
#include "platform/console.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"
#include "testsupport/temp_folder.h"
#include "text/compare.h"
#include "text/datetime.h"
#include "text/json.h"

namespace folioset {
namespace {

using fixture::FixturePage;
using fixture::Outcome;

// Runs the status handler with the full argument list, the command word first, and returns the
// exit code together with everything it printed.
Outcome Status(const std::vector<std::string>& args) { return fixture::RunHandler(Program::Status, args); }

// The one line of JSON, parsed; fails the test unless the output is exactly one line.
text::JsonValue JsonOf(const Outcome& run) {
  // A JSON run must print one line ending in a newline; a second line would mean the text report
  // or a message got into the JSON output.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
  return text::ParseJson(run.out);
}

// Each test gets its own temporary folder; the binder path inside it is fixed, but no binder file
// exists until a test writes one.
class StatusTest : public ::testing::Test {
 protected:
  // folder is declared before binder, so it is constructed first and can be used here; swapping
  // the two fields would read an unconstructed folder.
  StatusTest() : binder(platform::FullPath(folder / "book.xbd")) {}
  // Writes a drawing with the given content and returns its full path; tests pass different bytes
  // where the drawings' SHA-256 digests must differ.
  std::string Drawing(const std::string& name, const std::string& bytes = "drawing") {
    std::string path = platform::FullPath(folder / name);
    platform::WriteAllBytes(path, bytes);
    return path;
  }
  // A page whose tag records the drawing path, layout name, optional digest and rotation;
  // std::nullopt leaves the tag without a digest.
  FixturePage Page(const std::string& dwg, const std::string& layout, std::optional<std::string> digest,
                   int rotate = 0) {
    FixturePage page;
    page.tag = fixture::TagBytes({dwg, layout, digest, rotate});
    return page;
  }
  // Writes the run marker beside the binder with no progress members, which status treats as an
  // update left unfinished unless a process holds the marker open.
  void WriteMarker(const std::string& command) {
    platform::WriteAllBytes(binder + ".dbuk-run",
                            "{\"command\":\"" + command +
                                "\",\"startedAt\":\"2025-03-01 14:05:00\",\"pid\":7,\"machine\":\"PC1\",\"user\":\"taro\"}");
  }
  testsupport::TempFolder folder;
  std::string binder;
};

// One document per state, in a fixed order, so the report lines, the JSON docs array and the
// states table below line up by index.
TEST_F(StatusTest, EveryStateWordInTheReportAndTheJson) {
  std::string same = Drawing("same.dwg", "same content");
  std::string changed = Drawing("changed.dwg", "new content");
  std::string undigested = Drawing("nodigest.dwg");
  std::string inUse = Drawing("inuse.dwg");
  std::string gone = platform::FullPath(folder / "gone.dwg");
  // The tag of same.dwg keeps its digest in lower case, yet the report says 同一, so the digest
  // comparison ignores case.
  std::string lower = text::ToLowerOrdinal(Program::Sha256(same));
  platform::CreateDirectories(folder / "sub");
  std::string deep = Drawing(platform::CombinePath("sub", "deep.dwg"));
  // Recorded before the drawing moved into "sub": status shows what the tag holds.
  const std::string deepRel = platform::CombinePath("old", "deep.dwg");
  FixturePage deepPage;
  // Built with designated fields because this page needs a recorded relative path, which Page
  // cannot set.
  deepPage.tag = fixture::TagBytes({.dwg = deep, .layout = "L1", .digest = Program::Sha256(deep), .rel = deepRel});

  // An empty tag: status reports such a page as added by hand, and a document that also has a
  // tagged page as 手動頁あり with that drawing's name.
  FixturePage hand;
  // The changed document's tag carries same.dwg's digest, and the nodigest one carries none; both
  // come out as 変更.
  fixture::WriteBinder(binder, fixture::Docs({
                                   {"hand", {hand}},
                                   {"mixed", {Page(gone, "L1", "AB"), hand}},
                                   {"gone", {Page(gone, "L1", "AB")}},
                                   {"inuse", {Page(inUse, "L1", Program::Sha256(inUse))}},
                                   {"same", {Page(same, "配置1", lower, 90), Page(same, "配置2", lower)}},
                                   {"changed", {Page(changed, "L1", Program::Sha256(same))}},
                                   {"nodigest", {Page(undigested, "L1", std::nullopt)}},
                                   {"deep", {deepPage}},
                               }));
  // Holds the drawing open with no sharing, which status reports as 使用中; the assertion stops the
  // test if the hold could not be taken, since the row would then prove nothing.
  fixture::Holder holder(inUse, "none");
  ASSERT_TRUE(holder.Held());

  Outcome text = Status({"status", binder});
  EXPECT_EQ(text.code, 0);
  // The header counts all 8 documents; hand-made documents show no file name, and a nonzero
  // rotation is printed as 回転=90° although only the first of the two pages has it.
  EXPECT_EQ(text.out,
            "■ book.xbd  内部文書 8 件\n"
            "  [手動]   文書1 / 1ページ\n"
            "  [手動頁あり] gone.dwg  文書2 / 2ページ\n"
            "  [欠落] gone.dwg  文書3 / 1ページ\n"
            "  [使用中] inuse.dwg  文書4 / 1ページ\n"
            "  [同一] same.dwg  文書5 / 2ページ  回転=90°\n"
            "  [変更] changed.dwg  文書6 / 1ページ\n"
            "  [変更] nodigest.dwg  文書7 / 1ページ\n"
            "  [同一] deep.dwg  文書8 / 1ページ\n");

  Outcome json = Status({"status", binder, "--json"});
  EXPECT_EQ(json.code, 0);
  text::JsonValue root = JsonOf(json);
  EXPECT_EQ(root.Find("binder")->AsString(), binder);
  // Nothing holds the binder itself and no page-number settings are stored, hence false and null.
  EXPECT_FALSE(root.Find("locked")->AsBool());
  EXPECT_TRUE(root.Find("pagenum")->IsNull());
  const auto& docs = root.Find("docs")->Items();
  ASSERT_EQ(docs.size(), 8u);
  // One state word per document, in the order the documents were written.
  const char* states[] = {"手動", "手動頁あり", "欠落", "使用中", "同一", "変更", "変更", "同一"};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(docs[i].Find("index")->AsInt32(), i + 1);
    EXPECT_EQ(docs[i].Find("state")->AsString(), states[i]);
  }
  // A document added by hand has no drawing, so no relative path and no folder of its own.
  EXPECT_EQ(docs[0].Find("dwg")->AsString(), "");
  EXPECT_FALSE(docs[0].Find("canRel")->AsBool());
  EXPECT_FALSE(docs[0].Find("inBinderFolder")->AsBool());
  const text::JsonValue& five = docs[4];
  EXPECT_EQ(five.Find("name")->AsString(), "same");
  EXPECT_EQ(five.Find("pages")->AsInt32(), 2);
  // Documents 1 to 4 have 1 + 2 + 1 + 1 = 5 pages, so this document starts on page 6.
  EXPECT_EQ(five.Find("firstPage")->AsInt32(), 6);
  EXPECT_EQ(five.Find("rotate")->AsInt32(), 90);
  EXPECT_EQ(five.Find("layouts")->Items().size(), 2u);
  EXPECT_EQ(five.Find("layouts")->Items()[1].AsString(), "配置2");
  // The tags hold absolute paths, so the mode is abs; dwgRel is still worked out against the
  // binder's folder, giving the bare file name.
  EXPECT_EQ(five.Find("pathMode")->AsString(), "abs");
  EXPECT_EQ(five.Find("dwgRel")->AsString(), "same.dwg");
  EXPECT_TRUE(five.Find("canRel")->AsBool());
  EXPECT_TRUE(five.Find("inBinderFolder")->AsBool());
  EXPECT_FALSE(docs[2].Find("inBinderFolder")->AsBool());  // the drawing is gone
  // A drawing in a subfolder: the recorded relative path, and not in the binder's own folder.
  EXPECT_EQ(docs[7].Find("dwg")->AsString(), deep);
  EXPECT_EQ(docs[7].Find("dwgRel")->AsString(), deepRel);
  EXPECT_TRUE(docs[7].Find("canRel")->AsBool());
  EXPECT_FALSE(docs[7].Find("inBinderFolder")->AsBool());
}

// A missing binder gives exit code 1 and a plain message even in JSON mode, with no JSON line.
TEST_F(StatusTest, MissingBinderIsReportedWithItsFullPathWithOrWithoutJson) {
  std::string missing = platform::FullPath(folder / "none.xbd");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"status", missing}, {"status", missing, "--json"}}) {
    Outcome run = Status(args);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "バインダーがありません: " + missing + "\n");
  }
  // The binder is always the second argument.
  fixture::WriteBinder(binder, {});
  // The binder written above exists, so the failure shows that "--json" in second place was taken
  // as the binder path and made absolute, while the real binder in third place was ignored.
  Outcome run = Status({"status", "--json", binder});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "バインダーがありません: " + platform::FullPath("--json") + "\n");
}

// The stored page-number settings (the KORVEX_PGN_CFG attribute) pass through to the JSON as
// pagenum, rewritten without whitespace; pgnStale is true only when their shape is a string that
// differs from the binder's current shape.
TEST_F(StatusTest, StoredPageNumberSettingsAreCarriedAndTheirShapeCompared) {
  FixturePage hand;
  // The shape of the binder written in the loop, whose document 平面図面 has two pages and 配置 one: the
  // "same shape" case stores exactly this and is not stale.
  const std::string shape = "4:平面図面:2|2:配置:1";
  struct Case {
    const char* what;
    std::optional<std::string> stored;
    std::string carried;  // "" for null
    bool stale;
  } cases[] = {
      {"none", std::nullopt, "", false},
      {"same shape", "{\"format\":\"{n}\",\"shape\":\"" + shape + "\"}",
       "{\"format\":\"{n}\",\"shape\":\"" + shape + "\"}", false},
      {"stale shape", "{ \"shape\" : \"4:平面図面:1|2:配置:1\", \"sizePt\": 1.50 }",
       "{\"shape\":\"4:平面図面:1|2:配置:1\",\"sizePt\":1.50}", true},
      {"null shape", "{\"shape\":null}", "{\"shape\":null}", false},
      {"no shape", "{\"format\":\"p\"}", "{\"format\":\"p\"}", false},
      {"shape not a string", "{\"shape\":3}", "{\"shape\":3}", false},
  };
  // The stale case differs from shape in one field only and is the only stale one; its 1.50 is
  // carried with the trailing zero, so numbers keep their written form.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<xdwformat::Attribute> attributes;
    // Without stored settings the binder gets no attribute at all, which the JSON shows as null.
    if (c.stored) attributes.push_back({"KORVEX_PGN_CFG", *c.stored});
    // The binder is rewritten on every pass, so no case sees the previous case's attribute.
    fixture::WriteBinder(binder, fixture::Docs({{"平面図面", {hand, hand}}, {"配置", {hand}}}), attributes);
    Outcome run = Status({"status", binder, "--json"});
    ASSERT_EQ(run.code, 0);
    text::JsonValue root = JsonOf(run);
    EXPECT_EQ(Program::RelaxedJson(*root.Find("pagenum")), c.carried.empty() ? "null" : c.carried);
    EXPECT_EQ(root.Find("pgnStale")->AsBool(), c.stale);
    // The text report says nothing of them.
    EXPECT_EQ(Status({"status", binder}).out,
              "■ book.xbd  内部文書 2 件\n  [手動]   文書1 / 2ページ\n  [手動]   文書2 / 1ページ\n");
  }
  // Settings that are not valid JSON, or are an array instead of an object, make Program::Status
  // throw text::JsonError; it is called directly so the exception is seen, and the empty console
  // capture shows nothing was printed before the throw.
  for (const char* broken : {"{\"shape\":", "[1,2]"}) {
    SCOPED_TRACE(broken);
    fixture::WriteBinder(binder, fixture::Docs({{"平面図面", {hand}}}), {{"KORVEX_PGN_CFG", broken}});
    platform::ConsoleCapture console;
    EXPECT_THROW(Program::Status({"status", binder, "--json"}), text::JsonError);
    EXPECT_EQ(console.Text(), "");
  }
}

// A marker no process holds plus a .dbuk copy beside the binder: the text report adds the
// unfinished-update note and the copy's time, and the JSON carries the same facts.
TEST_F(StatusTest, StaleMarkerAndBackupAreReported) {
  FixturePage hand;
  fixture::WriteBinder(binder, fixture::Docs({{"hand", {hand}}}));
  WriteMarker("update");
  platform::WriteAllBytes(binder + ".dbuk", "old");
  // The copy's write time is set to a fixed instant and the expected text is built through local
  // time at minute precision, so the test holds in any time zone.
  const text::Ticks at = text::FromCivil({2025, 3, 1, 5, 7, 30, 0});
  platform::SetLastWriteTimeUtc(binder + ".dbuk", at);
  const std::string shown = text::MinuteText(platform::ToLocalTime(at));

  Outcome text = Status({"status", binder});
  EXPECT_EQ(text.out, "■ book.xbd  内部文書 1 件\n  [手動]   文書1 / 1ページ\n"
                      "  ※ 前回の更新が完了していません（restore で戻せます）\n"
                      "  更新前の控え: " + shown + "\n");
  text::JsonValue root = JsonOf(Status({"status", binder, "--json"}));
  EXPECT_TRUE(root.Find("interrupted")->AsBool());
  EXPECT_TRUE(root.Find("hasBackup")->AsBool());
  EXPECT_EQ(root.Find("backupAt")->AsString(), shown);
  // The marker is not held open, so no run is in progress and runningBy is empty.
  EXPECT_FALSE(root.Find("running")->AsBool());
  EXPECT_EQ(root.Find("runningBy")->AsString(), "");
}

// Only a marker saying it wrote without finishing, or saying nothing of its progress, counts as
// interrupted; the other two get notes of their own and interrupted false.
TEST_F(StatusTest, StaleMarkerSaysHowFarTheRunThatLeftItGot) {
  FixturePage hand;
  fixture::WriteBinder(binder, fixture::Docs({{"hand", {hand}}}));
  struct Case {
    const char* what;
    std::string progress;  // the marker's members after "user"
    std::string line;
    bool interrupted;
  } cases[] = {
      {"died before writing", R"(,"wrote":false,"writesDone":false)",
       "  ※ 前回の処理は書き込む前に止まりました（バインダーは変わっていません）\n", false},
      {"died while writing", R"(,"wrote":true,"writesDone":false)",
       "  ※ 前回の更新が完了していません（restore で戻せます）\n", true},
      {"died after its writes", R"(,"wrote":true,"writesDone":true)",
       "  ※ 前回の処理は書き込みを終えたあとで止まりました（バインダーは更新済みです）\n", false},
      {"a marker that does not say", "", "  ※ 前回の更新が完了していません（restore で戻せます）\n", true},
  };
  for (const Case& c : cases) {
    // Each case rewrites the marker with WriteMarker's fields plus its own progress members.
    platform::WriteAllBytes(binder + ".dbuk-run", R"({"command":"update","startedAt":"2025-03-01 14:05:00","pid":7,)"
                                                  R"("machine":"PC1","user":"taro")" + c.progress + "}");
    EXPECT_EQ(Status({"status", binder}).out, "■ book.xbd  内部文書 1 件\n  [手動]   文書1 / 1ページ\n" + c.line)
        << c.what;
    EXPECT_EQ(JsonOf(Status({"status", binder, "--json"})).Find("interrupted")->AsBool(), c.interrupted) << c.what;
  }
}

// Copies that no record vouches for are listed with what becomes of them:
// only what an earlier version left is never touched.
TEST_F(StatusTest, CopiesNoRecordVouchesForAreListedWithWhatBecomesOfThem) {
  FixturePage hand;
  fixture::WriteBinder(binder, fixture::Docs({{"hand", {hand}}}));
  platform::WriteAllBytes(binder + ".dbuk-older", "a backup set aside");
  platform::WriteAllBytes(binder + ".dbuk-prev", "an earlier version's file");
  // The report has other lines too, so each note is searched for instead of comparing the whole
  // output; each file is named without its folder.
  const std::string out = Status({"status", binder}).out;
  EXPECT_NE(out.find("  ※ 記録にない控えのファイルがあります（次にこのバインダーを変える処理が消すか置き換えることがあります）: "
                     "book.xbd.dbuk-older\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("  ※ 記録にない控えのファイルがあります（そのまま残しています）: book.xbd.dbuk-prev\n"), std::string::npos)
      << out;
}

// A marker held open means a run is in progress: the text report adds nothing, the JSON names who
// runs it from the marker's fields, and interrupted stays false.
TEST_F(StatusTest, HeldMarkerIsReportedWithItsOwnerAndTheBinderIsNotProbed) {
  FixturePage hand;
  fixture::WriteBinder(binder, fixture::Docs({{"hand", {hand}}}));
  WriteMarker("update");
  // Holding the marker with read sharing is what makes the run live; the same marker unheld is
  // reported as interrupted.
  fixture::Holder marker(binder + ".dbuk-run", "read");
  ASSERT_TRUE(marker.Held());
  // Held by the viewer too: a probe would say so, but none may be made.
  fixture::Holder viewer(binder, "read");
  ASSERT_TRUE(viewer.Held());

  Outcome text = Status({"status", binder});
  EXPECT_EQ(text.code, 0);
  EXPECT_EQ(text.out, "■ book.xbd  内部文書 1 件\n  [手動]   文書1 / 1ページ\n");
  text::JsonValue root = JsonOf(Status({"status", binder, "--json"}));
  EXPECT_TRUE(root.Find("running")->AsBool());
  EXPECT_EQ(root.Find("runningBy")->AsString(), "PC: PC1 / 利用者: taro / 処理: update / 開始: 2025-03-01 14:05:00");
  EXPECT_FALSE(root.Find("interrupted")->AsBool());
  // locked is false although the viewer holds the binder, since the binder is not probed while a
  // run is in progress.
  EXPECT_FALSE(root.Find("locked")->AsBool());
}

// A binder held elsewhere with read sharing is reported as open with exit code 0; held with no
// sharing, status stops with exit code 1 in both modes.
TEST_F(StatusTest, BinderOpenElsewhere) {
  fixture::InstantPatience patience;  // the probes wait out their patience in simulated time
  FixturePage hand;
  fixture::WriteBinder(binder, fixture::Docs({{"hand", {hand}}}));
  {
    // Released at the end of the block, so the exclusive hold below can be taken.
    fixture::Holder viewer(binder, "read");
    ASSERT_TRUE(viewer.Held());
    Outcome text = Status({"status", binder});
    EXPECT_EQ(text.code, 0);
    EXPECT_EQ(text.out, "■ book.xbd  内部文書 1 件  ※開かれています\n  [手動]   文書1 / 1ページ\n");
    EXPECT_TRUE(JsonOf(Status({"status", binder, "--json"})).Find("locked")->AsBool());
  }
  fixture::Holder exclusive(binder, "none");
  ASSERT_TRUE(exclusive.Held());
  for (const char* json : {"", "--json"}) {
    std::vector<std::string> args = {"status", binder};
    if (*json) args.push_back(json);
    Outcome run = Status(args);
    EXPECT_EQ(run.code, 1);
    // The same message in JSON mode: no JSON line is printed when the binder cannot be opened.
    EXPECT_EQ(run.out, "「book.xbd」を閉じてください（DocuWorks などで開かれています）。\n");
  }
}

// The user may read the binder but not write it: status reads only, so it
// asks for nothing more. (Where the system lets this process write a file
// marked read-only, as it lets root on Linux, the row cannot fail.)
TEST_F(StatusTest, AReadOnlyBinderIsReportedAsUsual) {
  FixturePage hand;
  fixture::WriteBinder(binder, fixture::Docs({{"hand", {hand}}}));
  platform::SetReadOnly(binder, /*readOnly=*/true);
  Outcome text = Status({"status", binder});
  EXPECT_EQ(text.code, 0) << text.out;
  EXPECT_EQ(text.out, "■ book.xbd  内部文書 1 件\n  [手動]   文書1 / 1ページ\n");
  // A read-only flag is not an open elsewhere, so locked stays false.
  EXPECT_FALSE(JsonOf(Status({"status", binder, "--json"})).Find("locked")->AsBool());
  // EXPECT failures do not end the test, so the flag is always cleared here.
  platform::SetReadOnly(binder, /*readOnly=*/false);
}

#ifndef _WIN32
// A refused read is no refused write: the hint about write permissions and
// the ransomware guard would send the user the wrong way.
TEST_F(StatusTest, AnUnreadableBinderGetsNoHintForRefusedWrites) {
  FixturePage hand;
  fixture::WriteBinder(binder, fixture::Docs({{"hand", {hand}}}));
  // Removes every permission; a process that can still read the file skips the test after
  // restoring them.
  std::filesystem::permissions(binder, std::filesystem::perms::none);
  const bool readable = [&] {
    try {
      platform::ReadAllBytes(binder);
      return true;
    } catch (const platform::PlatformError&) {
      return false;
    }
  }();
  if (readable) {
    std::filesystem::permissions(binder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    GTEST_SKIP() << "this process reads a file without read permission (root)";
  }
  // Runs through the program's entry point, which turns the failure into an error line and exit
  // code 1.
  const Outcome run = fixture::RunMain({"status", binder});
  // Permissions are restored before the checks, which do not end the test early.
  std::filesystem::permissions(binder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out.rfind("エラー: ", 0), 0u) << run.out;
  // The hint AccessHint gives for a denied access must not be part of the message, since the
  // refusal was to read.
  EXPECT_EQ(run.out.find(AccessHint::For(platform::PlatformError(platform::ErrorKind::AccessDenied, ""))),
            std::string::npos)
      << run.out;
}
#endif

// Names read from the binder reach the console with their control characters
// shown: none can clear the screen, forge a line or ring the bell.
TEST_F(StatusTest, ControlCharactersOfNamesFromTheBinderAreShownNotObeyed) {
  // Each drawing name holds control characters: the expected line shows C0 controls and DEL as
  // visible symbols, the third case's sequences as U+FFFD, and the last name unchanged.
  struct Case {
    std::string file;   // the drawing's file name as its tag records it
    std::string shown;  // as the report's line shows it
  } cases[] = {
      {"\x1B[2J\x1B[H偽\n  [同一] x.dwg", "␛[2J␛[H偽␊  [同一] x.dwg"},
      {"a\rb\a\x7F.dwg", "a␍b␇␡.dwg"},
      {"c\xC2\x9B" "31m\xE2\x80\xA8" "d.dwg", "c\uFFFD31m\uFFFDd.dwg"},
      {"平面図 (改)\xC2\xA0.dwg", "平面図 (改)\xC2\xA0.dwg"},  // no control: printed as it is
  };
  for (const Case& c : cases) {
    // The drawing never exists, so every case is 欠落; the layout and the document name also carry
    // control characters, and neither appears in the text line.
    FixturePage page = Page(platform::FullPath(folder / c.file), "L\x1B[1m", "AB");
    fixture::WriteBinder(binder, fixture::Docs({{"名前\x1B[31m\n偽", {page}}}));
    Outcome text = Status({"status", binder});
    EXPECT_EQ(text.code, 0) << c.shown;
    // A forged newline would add a second report line; the exact comparison rules that out.
    EXPECT_EQ(text.out, "■ book.xbd  内部文書 1 件\n  [欠落] " + c.shown + "  文書1 / 1ページ\n");
    // The JSON line escapes them, as all JSON the programs write.
    Outcome json = Status({"status", binder, "--json"});
    EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 1) << json.out;
    // No raw escape byte reaches the output, yet the name parses back byte for byte.
    EXPECT_EQ(json.out.find('\x1B'), std::string::npos) << json.out;
    EXPECT_EQ(JsonOf(json).Find("docs")->Items()[0].Find("name")->AsString(), "名前\x1B[31m\n偽");
  }
}

// Goes through Program::Main with the command word in capitals; the broken settings make status
// throw, and Main reports that as an error line with exit code 1.
TEST_F(StatusTest, ReachedFromTheCommandTableWithItsErrorsReportedThere) {
  FixturePage hand;
  fixture::WriteBinder(binder, fixture::Docs({{"hand", {hand}}}), {{"KORVEX_PGN_CFG", "{\"shape\":"}});
  platform::ConsoleCapture console;
  EXPECT_EQ(Program::Main({"STATUS", binder, "--json"}), 1);
  const std::string out = console.Text();
  EXPECT_EQ(out.rfind("エラー: ", 0), 0u) << out;
  // No report and no JSON line.
  EXPECT_EQ(out.find("\n{"), std::string::npos) << out;
  EXPECT_EQ(out.find("■"), std::string::npos) << out;
}

}  // namespace
}  // namespace folioset
