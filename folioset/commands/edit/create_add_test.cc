// "create" and "add" through the whole capture chain: a copy of the real
// Sheetgrab with its settings beside it, the console and printer stand-ins.
#include <gtest/gtest.h>

#include "folioset/testsupport/binder_fixture.h"
#include "folioset/testsupport/command_run.h"
#include "folioset/core/json/app_json.h"
#include "text/json_writer.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"
#include "testsupport/build_paths.h"
#include "testsupport/sheetgrab_copy.h"
#include "testsupport/temp_folder.h"
#ifndef _WIN32
#include "testsupport/unread_fifo.h"
#endif
#include "testsupport/user_folders.h"
#include "text/json.h"
#include "text/json_writer.h"

namespace folioset {
namespace {

using fixture::FixtureDoc;

using fixture::kAnyDigest;
using fixture::TagBytes;

using text::JsonValue;

JsonValue Str(const std::string& s) { return JsonValue::String(s); }

// Environment variables pointed at the test's folders for its lifetime.
class ScopedEnv {
 public:
  // The old value is saved before the new one is set; a variable that was unset is saved as "", so
  // it comes back as empty rather than removed.
  void Set(const std::string& name, const std::string& value) {
    saved_.emplace_back(name, platform::GetEnv(name).value_or(""));
    platform::SetEnv(name, value);
  }
  // Restoring runs in reverse, so a variable set twice ends with the value it had before its first
  // Set.
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) platform::SetEnv(it->first, it->second);
  }

 private:
  // Name and earlier value, one pair per Set call, in call order.
  std::vector<std::pair<std::string, std::string>> saved_;
};

// Fixture for runs of the real Sheetgrab copy on text drawings written into a temp folder; the
// folders dwg, other and staging exist before each test body runs.
class CaptureChainTest : public ::testing::Test {
 protected:
  // Members are initialised before this body runs, so these folders are made after the copy is set
  // up.
  CaptureChainTest() {
    for (const std::string& f : {temp / "dwg", temp / "other", temp / "staging"}) platform::CreateDirectories(f);
  }

  // Writes a text drawing with a Model layout at tab 0, then each given layout at tabs 1, 2, … on
  // the document printer at A3 420 × 297. For {"一階", "二階"} that is 一階 at tab 1 and 二階 at tab 2.
  // The path is returned so a call can stand inside an expression.
  std::string Drawing(const std::string& path, const std::vector<std::string>& layouts) {
    std::string text = "QMDWG 1\nlayout Model\ntab 0\n";
    int tab = 0;
    for (const std::string& layout : layouts)
      text += "layout " + layout + "\ntab " + std::to_string(++tab) + "\ndevice " + testsupport::DocumentPrinter() +
              "\npaper A3\nwidth 420\nheight 297\n";
    platform::WriteAllBytes(path, text);
    return path;
  }

  // Lists each page's layout from its KORVEX_SRC tag, or "(no tag)" for an untagged page, so the
  // page order can be compared with the drawing's layouts.
  static std::vector<std::string> Layouts(const xdwformat::Document& doc) {
    std::vector<std::string> layouts;
    for (const xdwformat::Page& page : doc.pages) {
      std::optional<std::string> tag = fixture::Attribute(page.userAttributes, "KORVEX_SRC");
      layouts.push_back(tag ? text::ParseJson(*tag).Find("layout")->AsString() : "(no tag)");
    }
    return layouts;
  }

  // Declared first because folders, copy and binder are all built from its path.
  testsupport::TempFolder temp;
  testsupport::UserFolders folders{temp.Path()};
  // Sheetgrab finds its settings beside itself when the user has none.
  testsupport::SheetgrabCopy copy{temp.Path(), temp / "staging"};
  // A reference into copy, valid for as long as the fixture lives.
  const std::string& capture = copy.Program();
  std::string binder = temp / "b.xbd";
};

// Two drawings in different folders, one printed whole and one limited to two of its three
// layouts.
TEST_F(CaptureChainTest, CreatePrintsEachListedDrawingIntoADocumentOfItsOwn) {
  const std::string a = Drawing(temp / "dwg/平面.dwg", {"一階", "二階"});
  const std::string b = Drawing(temp / "other/断面.dwg", {"東", "西", "南"});
  // The list opens with a UTF-8 byte-order mark and its first entry carries an unknown key; create
  // takes both.
  const std::string list =
      temp.Write("list.json", "\xEF\xBB\xBF[{\"dwg\":\"" + text::EscapeJsonString(a) + "\",\"extra\":1},{\"dwg\":\"" +
                                  text::EscapeJsonString(b) + "\",\"layouts\":[\"西\",\"東\"]}]");
  fixture::Outcome r = fixture::RunMain({"create", binder, "--spec", list, "--capture", capture});
  ASSERT_EQ(r.code, 0) << r.out;
  // No "layouts" key means every layout, and the header says so.
  EXPECT_NE(r.out.find("\n--- 平面.dwg（全レイアウト） ---\n"), std::string::npos) << r.out;
  // The header keeps the list's order of names, not the drawing's.
  EXPECT_NE(r.out.find("\n--- 断面.dwg  レイアウト: 西, 東 ---\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n■ バインダーを作成しました: " + binder + "\n"), std::string::npos) << r.out;

  xdwformat::Binder made = fixture::ReadBinder(binder);
  ASSERT_EQ(made.documents.size(), 2u);
  EXPECT_EQ(made.documents[0].name, "平面");
  EXPECT_EQ(made.documents[1].name, "断面");
  EXPECT_EQ(Layouts(made.documents[0]), (std::vector<std::string>{"一階", "二階"}));
  EXPECT_EQ(Layouts(made.documents[1]), (std::vector<std::string>{"東", "西"}));  // the drawing's tab order
  text::JsonValue tag = text::ParseJson(*fixture::Attribute(made.documents[1].pages[0].userAttributes, "KORVEX_SRC"));
  // create passes "rel" to every document it builds.
  EXPECT_EQ(tag.Find("pathMode")->AsString(), "rel");
  // The relative path runs from the binder's folder: binder temp/b.xbd and drawing
  // temp/other/断面.dwg give other/断面.dwg.
  EXPECT_EQ(tag.Find("dwgRel")->AsString(), platform::CombinePath("other", "断面.dwg"));
  EXPECT_EQ(platform::ListDirectory(temp / "tmp/Folioset").size(), 0u);  // the work folder went
}

}  // namespace
}  // namespace folioset

namespace folioset {
namespace {

// Refusals that come before anything is printed: the message, exit code 1, and
// an existing binder and its backup as they were.
TEST(CreateAddRefusals, RefuseBeforeAnyPrint) {
  testsupport::TempFolder temp;
  const std::string binder = temp / "b.xbd";
  // An existing binder with one untagged document, and a backup with known bytes, so that any
  // write by a refused command shows.
  fixture::WriteBinder(binder, fixture::Docs({FixtureDoc{"文書", {{std::nullopt}}}}));
  platform::WriteAllBytes(binder + ".dbuk", "older backup");
  const std::string dwg = temp.Write("A.dwg", "QMDWG 1\n");
  // FullPath resolves against the current folder, as the command does for the same relative path.
  const std::string missingDwg = platform::FullPath("no-such-folder/X.dwg");  // relative to the current folder
  auto list = [&](const std::string& name, const std::string& text) { return temp.Write(name, text); };
  const std::string good = list("good.json", "[{\"dwg\":\"" + text::EscapeJsonString(dwg) + "\"}]");
  // The first entry exists and only the second is missing, so every entry is checked before
  // anything is printed.
  const std::string lateMissing =
      list("late.json", "[{\"dwg\":\"" + text::EscapeJsonString(dwg) + "\"},{\"dwg\":\"no-such-folder/X.dwg\"}]");
  // A NUL names no file, even when the part before it does.
  const std::string withNul = list("zero.json", "[{\"dwg\":\"" + text::EscapeJsonString(dwg) + "\\u0000x.dwg\"}]");
  const std::string createUsage = "使い方: Folioset create <出力.xbd> --spec <spec.json> [--capture <exe>]\n";
  const std::string addUsage = "使い方: Folioset add <binder.xbd> <dwg> [--layouts \"a|b\"]\n";
  struct Case {
    std::vector<std::string> args;
    std::string output;
  };
  // "--SPEC" does not match the option, a binder given after --spec or replaced by an option is a
  // usage error, and the NUL shows as ␀ in the message.
  std::vector<Case> cases = {
      {{"create", binder}, createUsage},
      {{"create", binder, "--spec"}, createUsage},
      {{"create", binder, "--SPEC", good}, createUsage},
      {{"create", "--spec", good, binder}, createUsage},  // the binder must come first
      {{"create", "--keep-backup", "--spec", good}, createUsage},
      {{"create", binder, "--spec", "none.json"}, "spec が見つかりません: none.json\n"},
      {{"create", binder, "--spec", list("empty.json", " [ ] ")}, "spec に DWG がありません。\n"},
      {{"create", binder, "--spec", lateMissing}, "DWG がありません: " + missingDwg + "\n"},
      {{"create", binder, "--spec", withNul}, "DWG がありません: " + dwg + "␀x.dwg\n"},
      {{"add", binder}, addUsage},
      {{"add", temp / "none.xbd", dwg}, "バインダーがありません: " + (temp / "none.xbd") + "\n"},
      {{"add", binder, "no-such-folder/X.dwg"}, "DWG がありません: " + missingDwg + "\n"},
  };
  // Reading a device or a pipe would wait for ever: neither is a drawing or a
  // list, nor is a folder.
  platform::CreateDirectories(temp / "folder.dwg");
#ifdef _WIN32
  // COM1 and AUX.dwg are Windows device names; the extension does not stop AUX.dwg from naming the
  // device.
  const std::vector<std::string> nonFiles = {temp / "COM1", temp / "AUX.dwg", temp / "folder.dwg"};
#else
  // A pipe with no writer, which blocks whoever opens it for reading.
  testsupport::UnreadFifo fifo{temp / "pipe.dwg"};
  // "/dev/null": a regression would read it to its end at once, not for ever.
  const std::vector<std::string> nonFiles = {fifo.Path(), "/dev/null", temp / "folder.dwg"};
#endif
  // Each non-file is tried three ways: as a list entry, as the drawing of add, and as the list
  // itself.
  for (const std::string& path : nonFiles) {
    // The drawing message shows the full path.
    const std::string shown = "DWG がありません: " + platform::FullPath(path) + "\n";
    const std::string named =
        list("listing-" + platform::FileNameOf(path) + ".json", "[{\"dwg\":\"" + text::EscapeJsonString(path) + "\"}]");
    cases.push_back({{"create", binder, "--spec", named}, shown});
    cases.push_back({{"add", binder, path}, shown});
    // The list message shows the path as it was typed, not made full.
    cases.push_back({{"create", binder, "--spec", path}, "spec が見つかりません: " + path + "\n"});
  }
  // Taken once, so every case below is compared with the same bytes.
  const std::string before = platform::ReadAllBytes(binder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    fixture::Outcome r = fixture::RunMain(c.args);
    EXPECT_EQ(r.out, c.output);
    EXPECT_EQ(r.code, 1);
    // Byte-for-byte equality shows that no case rewrote the binder or its backup.
    EXPECT_EQ(platform::ReadAllBytes(binder), before);
    EXPECT_EQ(platform::ReadAllBytes(binder + ".dbuk"), "older backup");
  }
#ifndef _WIN32
  // Shows that no case opened the pipe at all, not merely that reading it gave nothing.
  EXPECT_FALSE(fifo.Opened());
#endif
}

// Lists that break the format end "create" with an error and no binder.
TEST(CreateAddRefusals, InvalidListsAreErrors) {
  testsupport::TempFolder temp;
  const std::string binder = temp / "new.xbd";
  const std::string dwg = text::EscapeJsonString(temp.Write("A.dwg", "QMDWG 1\n"));
  // Strict JSON rejects the trailing comma and the comment. "layouts": null is refused even though
  // a null inside the array is read as an empty name.
  const std::pair<const char*, std::string> cases[] = {
      {"not JSON", "[{\"dwg\":\"" + dwg + "\"},]"},
      {"a comment", "[/* x */{\"dwg\":\"" + dwg + "\"}]"},
      {"root not an array", "{\"dwg\":\"" + dwg + "\"}"},
      {"element not an object", "[\"" + dwg + "\"]"},
      {"no dwg", "[{\"layouts\":[]}]"},
      {"dwg null", "[{\"dwg\":null}]"},
      {"dwg a number", "[{\"dwg\":1}]"},
      {"layouts null", "[{\"dwg\":\"" + dwg + "\",\"layouts\":null}]"},
      {"layouts a string", "[{\"dwg\":\"" + dwg + "\",\"layouts\":\"A\"}]"},
      {"layout a number", "[{\"dwg\":\"" + dwg + "\",\"layouts\":[\"A\",1]}]"},
  };
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    // Each case overwrites the same list.json before its run.
    fixture::Outcome r = fixture::RunMain({"create", binder, "--spec", temp.Write("list.json", text)});
    EXPECT_EQ(r.code, 1);
    // The error reaches the output as a line starting "エラー: spec ".
    EXPECT_EQ(r.out.rfind("エラー: spec ", 0), 0u) << r.out;
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;  // one line, nothing printed before
    // The list is read before the binder is touched, so no binder is made.
    EXPECT_FALSE(platform::Exists(binder));
  }
}

}  // namespace
}  // namespace folioset

namespace folioset {
namespace {

// "create" and "add" with the scripted capture stand-in in Sheetgrab's place.
class ScriptedCaptureTest : public ::testing::Test {
 protected:
  // The temp variables point the command's work folder inside the test folder. The settings,
  // holding the log path, are written before QM_CAPTURE_STANDIN names their file.
  ScriptedCaptureTest() {
    platform::CreateDirectories(temp / "tmp");
#ifdef _WIN32
    env.Set("TMP", temp / "tmp");
    env.Set("TEMP", temp / "tmp");
#else
    env.Set("TMPDIR", temp / "tmp");
#endif
    settings.Set("log", Str(temp / "capture.log"));
    Save();
    env.Set("QM_CAPTURE_STANDIN", temp / "capture.json");
  }
  void Save() { platform::WriteAllBytes(temp / "capture.json", Program::RelaxedJson(settings)); }
  // Every drawing made here has layouts A and B at tabs 1 and 2, so a print of all layouts gives
  // two pages.
  std::string Dwg(const std::string& relative) {
    std::string path = temp / relative;
    platform::CreateDirectories(platform::ParentOf(path));
    platform::WriteAllBytes(path, "QMDWG 1\nlayout A\ntab 1\nlayout B\ntab 2\n");
    return path;
  }
  // Extra arguments follow --capture, as an option such as --layouts would.
  fixture::Outcome Add(const std::string& dwg, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"add", binder, dwg, "--capture", capture};
    args.insert(args.end(), extra.begin(), extra.end());
    return fixture::RunMain(args);
  }
  // The pathMode recorded in the tag of the document's first page.
  static std::string ModeOf(const xdwformat::Document& doc) {
    return text::ParseJson(*fixture::Attribute(doc.pages[0].userAttributes, "KORVEX_SRC")).Find("pathMode")->AsString();
  }

  testsupport::TempFolder temp;
  // Declared after temp, so it is destroyed first: the variables are restored before the folder is
  // deleted.
  ScopedEnv env;
  JsonValue settings = JsonValue::Object();
  std::string capture = testsupport::ExecutablePath(testsupport::StandinsFolder(), "capture");
  std::string binder = temp / "b.xbd";
};

// add takes the path mode that most tagged documents carry.
TEST_F(ScriptedCaptureTest, AddRecordsTheDrawingTheWayMostDocumentsDo) {
  const std::string known = Dwg("dwg/known.dwg");
  // A document of one page tagged with the given mode for the same drawing and layout A.
  auto tagged = [&](const std::string& mode) {
    return FixtureDoc{"図面" + mode, {{TagBytes({.dwg = known, .layout = "A", .digest = kAnyDigest, .mode = mode})}}};
  };
  // A document with one untagged page, left out of the mode count.
  const FixtureDoc hand{"手動", {{std::nullopt}}};
  // Cases: rel 2, abs 2 is a tie won by rel, met first; abs 2, rel 1 gives abs; one "same" gives
  // same; untagged documents only fall back to rel.
  struct Case {
    std::vector<FixtureDoc> docs;
    std::string mode;
    std::string label;
  } cases[] = {
      {{tagged("rel"), tagged("abs"), hand, tagged("abs"), tagged("rel")}, "rel", "バインダーからの相対パス"},  // a tie
      {{tagged("abs"), tagged("rel"), tagged("abs")}, "abs", "絶対パス"},
      {{hand, tagged("same")}, "same", "バインダーと同一フォルダ"},
      {{hand, hand}, "rel", "バインダーからの相対パス"},
  };
  const std::string dwg = Dwg("new/追加図.dwg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode + " from " + std::to_string(c.docs.size()) + " documents");
    // Each case starts from a freshly written binder, so n is its count plus one.
    fixture::WriteBinder(binder, fixture::Docs(c.docs));
    fixture::Outcome r = Add(dwg);
    ASSERT_EQ(r.code, 0) << r.out;
    const std::string n = std::to_string(c.docs.size() + 1);
    EXPECT_NE(r.out.find("■ 追加: 追加図.dwg（全レイアウト）\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  保存パス管理: " + c.label + "\n"), std::string::npos) << r.out;
    // Two pages, one for each of the drawing's layouts A and B.
    EXPECT_NE(r.out.find("  文書" + n + " として追加しました（2 ページ）\n"), std::string::npos) << r.out;
    xdwformat::Binder after = fixture::ReadBinder(binder);
    ASSERT_EQ(after.documents.size(), c.docs.size() + 1);
    EXPECT_EQ(after.documents.back().name, "追加図");
    EXPECT_EQ(after.documents.back().pages.size(), 2u);
    EXPECT_EQ(ModeOf(after.documents.back()), c.mode);
  }
}

// The --layouts value is split at "|" and its empty parts dropped.
TEST_F(ScriptedCaptureTest, AddPassesTheLayoutNamesWithoutEmptyParts) {
  fixture::WriteBinder(binder, fixture::Docs({FixtureDoc{"手動", {{std::nullopt}}}}));
  const std::string dwg = Dwg("X.dwg");
  // "B||A|" gives B and A in that order; the doubled and trailing bars leave nothing.
  fixture::Outcome r = Add(dwg, {"--layouts", "B||A|"});
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("■ 追加: X.dwg  レイアウト: B, A\n"), std::string::npos) << r.out;
  // A one-letter stem cannot be set as a name, but the file it is inserted from gives it: no warning.
  EXPECT_EQ(r.out.find("短すぎる"), std::string::npos) << r.out;
  EXPECT_EQ(fixture::ReadBinder(binder).documents.back().name, "X");
  r = Add(dwg, {"--layouts", "||"});
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("■ 追加: X.dwg  レイアウト: \n"), std::string::npos) << r.out;
  // What Sheetgrab was given, one argument each: the names joined, or none at all.
  const std::string log = platform::ReadAllBytes(temp / "capture.log");
  // One log line per run: the first is the "B||A|" run, the second the "||" run.
  const JsonValue first = text::ParseJson(log.substr(0, log.find('\n')));
  const JsonValue second = text::ParseJson(log.substr(log.find('\n') + 1));
  // Five arguments: the drawing, --layouts, the joined names, --staging and one more after it.
  ASSERT_EQ(first.Items().size(), 5u) << log;
  EXPECT_EQ(first.Items()[0].AsString(), dwg);
  EXPECT_EQ(first.Items()[1].AsString(), "--layouts");
  EXPECT_EQ(first.Items()[2].AsString(), "B|A");
  EXPECT_EQ(first.Items()[3].AsString(), "--staging");
  // Three arguments with no --layouts pair, so --staging comes second.
  ASSERT_EQ(second.Items().size(), 3u) << log;
  EXPECT_EQ(second.Items()[1].AsString(), "--staging");
}

// A one-character name outside the basic plane is two UTF-16 units: the
// document takes it. A name that the API refuses all the same is only warned
// about, and the command keeps what it wrote.
TEST_F(ScriptedCaptureTest, DrawingStemsAreMeasuredAsDocuWorksMeasuresThem) {
  // 𠮷 is one character but two UTF-16 units, so create and then add accept it as a document name.
  const std::string dwg = Dwg("𠮷.dwg");
  const std::string list = temp.Write("list.json", "[{\"dwg\":\"" + text::EscapeJsonString(dwg) + "\"}]");
  fixture::Outcome r = fixture::RunMain({"create", binder, "--spec", list, "--capture", capture});
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(fixture::ReadBinder(binder).documents.at(0).name, "𠮷");
  r = Add(dwg);
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find("短すぎる"), std::string::npos) << r.out;
  EXPECT_EQ(fixture::ReadBinder(binder).documents.at(1).name, "𠮷");

  const std::string other = Dwg("平面図.dwg");
  // Makes the name call fail with this code during the runs below.
  std::string faults = "XDW_SetDocumentNameInBinderW:1:-2147024809";  // invalid argument
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"add", binder, other, "--capture", capture},
        std::vector<std::string>{"create", binder, "--spec",
                                 temp.Write("other.json", "[{\"dwg\":\"" + text::EscapeJsonString(other) + "\"}]"),
                                 "--capture", capture}}) {
    SCOPED_TRACE(args[0]);
    faults += ";";  // a new value, so that the stand-in counts the calls afresh
    // Set for one run only and cleared after it, so later runs are not affected.
    platform::SetEnv("QM_XDW_FAULTS", faults);
    r = fixture::RunMain(args);
    platform::SetEnv("QM_XDW_FAULTS", "");
    ASSERT_EQ(r.code, 0) << r.out;
    // A refused name gives a warning and not a failure; the document is kept with both pages.
    EXPECT_NE(r.out.find("  ※ 文書名「平面図」は短すぎるため設定できません"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("■ 失敗"), std::string::npos) << r.out;
    EXPECT_EQ(fixture::ReadBinder(binder).documents.back().pages.size(), 2u);
  }
}

// A one-character stem outside the ANSI code page cannot name the file a
// document is inserted from: the document comes in under its work file's
// name, with the warning, and the command goes on.
TEST_F(ScriptedCaptureTest, OneCharacterStemsOutsideTheAnsiCodePageAreOnlyWarnedAbout) {
  // Neither stem is in the ANSI code page, so the work file's name is used for the document
  // instead.
  for (const std::string stem : {"é", "한"}) {
    SCOPED_TRACE(stem);
    const std::string dwg = Dwg(stem + ".dwg");
    const std::string warning = "  ※ 文書名「" + stem +
                                "」は短すぎるため設定できません（DocuWorks は 2 文字以上）。あとで名前を変更してください。\n";
    const std::string list = temp.Write("list.json", "[{\"dwg\":\"" + text::EscapeJsonString(dwg) + "\"}]");
    // create replaces the binder each round and add then appends, so each round ends with two
    // documents.
    fixture::Outcome r = fixture::RunMain({"create", binder, "--spec", list, "--capture", capture});
    ASSERT_EQ(r.code, 0) << r.out;
    // The warning comes just before the insert line, which shows the stem.
    EXPECT_NE(r.out.find(warning + "  バインダーに挿入: " + stem + "\n"), std::string::npos) << r.out;
    r = Add(dwg);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find(warning), std::string::npos) << r.out;
    std::vector<std::string> names;
    for (const auto& d : fixture::ReadBinder(binder).documents) names.push_back(d.name);
    // Both documents carry the work file's name, "doc".
    EXPECT_EQ(names, (std::vector<std::string>{"doc", "doc"}));
  }
}

// A print that is not collected ends the command with 2 before the binder is
// written: no roll-back line, the binder and the older backup as they were.
TEST_F(ScriptedCaptureTest, UncollectedPrintsLeaveTheBinderAlone) {
  const std::string dwg = Dwg("A1.dwg");
  // Calling Dwg again rewrites A1.dwg with the same content; the list also holds a drawing of the
  // same name in sub and a third one.
  const std::string list =
      temp.Write("list.json", "[{\"dwg\":\"" + text::EscapeJsonString(Dwg("A1.dwg")) + "\"},{\"dwg\":\"" +
                                  text::EscapeJsonString(Dwg("sub/A1.dwg")) + "\"},{\"dwg\":\"" +
                                  text::EscapeJsonString(Dwg("C3.dwg")) + "\"}]");
  struct Case {
    const char* what;
    JsonValue settings;
    std::string line;
  } cases[] = {
      {"capture failed", JsonValue::Int(1), "  印刷に失敗しました。中止します。\n"},
      {"manifest of another drawing", Str(temp / "other.dwg"), "  マニフェストが見つかりません: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings.Set(c.settings.IsNumber() ? "exitCode" : "manifestDwg", c.settings);
    Save();
    // Binder and backup are rewritten for each case, so each run is compared with a known state.
    fixture::WriteBinder(binder, fixture::Docs({FixtureDoc{"文書", {{std::nullopt}}}}));
    platform::WriteAllBytes(binder + ".dbuk", "older backup");
    const std::string before = platform::ReadAllBytes(binder);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"add", binder, dwg, "--capture", capture},
          std::vector<std::string>{"create", binder, "--spec", list, "--capture", capture}}) {
      fixture::Outcome r = fixture::RunMain(args);
      // 2 is the not-collected code, apart from the 1 that refusals give.
      EXPECT_EQ(r.code, 2) << r.out;
      EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("■ 失敗"), std::string::npos) << r.out;
      EXPECT_EQ(platform::ReadAllBytes(binder), before);
      EXPECT_EQ(platform::ReadAllBytes(binder + ".dbuk"), "older backup");
    }
    // Both keys go, so the next case starts with only the log setting.
    settings.Remove("exitCode");
    settings.Remove("manifestDwg");
  }
}

// An existing binder is replaced by a new one with the listed drawings.
TEST_F(ScriptedCaptureTest, CreateReplacesABinderButNoOtherFile) {
  // Two drawings of one file name in different folders: two documents of that name.
  const std::string list =
      temp.Write("list.json", "[{\"dwg\":\"" + text::EscapeJsonString(Dwg("a/同名.dwg")) + "\"},{\"dwg\":\"" +
                                  text::EscapeJsonString(Dwg("b/同名.dwg")) + "\",\"layouts\":[\"B\"]}]");
  fixture::WriteBinder(binder, fixture::Docs({FixtureDoc{"古い", {{std::nullopt}}}}));
  fixture::Outcome r = fixture::RunMain({"create", binder, "--spec", list, "--capture", capture});
  ASSERT_EQ(r.code, 0) << r.out;
  xdwformat::Binder made = fixture::ReadBinder(binder);
  ASSERT_EQ(made.documents.size(), 2u);
  EXPECT_EQ(made.documents[0].name, "同名");
  EXPECT_EQ(made.documents[1].name, "同名");
  // The first drawing gives both layouts, the second only B.
  EXPECT_EQ(made.documents[0].pages.size(), 2u);
  EXPECT_EQ(made.documents[1].pages.size(), 1u);
  EXPECT_EQ(ModeOf(made.documents[1]), "rel");
  // Replacing an existing binder leaves a .dbuk backup beside it.
  EXPECT_TRUE(platform::FileExists(binder + ".dbuk"));

  // Neither the list nor a drawing is ever taken for the binder to replace.
  for (const std::string& target : {list, temp / "a/同名.dwg"}) {
    const std::string before = platform::ReadAllBytes(target);
    r = fixture::RunMain({"create", target, "--spec", list, "--capture", capture});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_EQ(platform::ReadAllBytes(target), before);
  }
}

}  // namespace
}  // namespace folioset
