// The plain build, in this process and as a program under the fault sweep.
#include "folioset/entry/plain_build.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "folioset/entry/program_entry.h"
#include "folioset/core/guard/binder_guard.h"
#include "folioset/testsupport/fault_sweep.h"
#include "folioset/testsupport/sweep_slices.h"
#include "folioset/testsupport/sample_binder.h"
#include "folioset/testsupport/command_run.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"
#include "standins/xdwapi/format/file_io.h"
#include "testsupport/build_paths.h"
#include "testsupport/staged_capture.h"
#include "testsupport/temp_folder.h"
#ifndef _WIN32
#include "testsupport/unread_fifo.h"
#endif
#include "testsupport/user_folders.h"
#include "text/json.h"

namespace folioset {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testsupport::StagedCapture;

// The binder as the listing would show it, without the stamps of its tags.
std::string BinderView(const std::string& path) {
  if (!platform::FileExists(path)) return "<missing>";
  std::optional<xdwformat::Content> content = xdwformat::ReadFile(path);
  if (!content || content->kind != xdwformat::Kind::Binder) return "<not a binder>";
  std::string view;
  for (const auto& doc : content->binder.documents) {
    view += doc.name + ":" + std::to_string(doc.pages.size()) + "\n";
    for (const auto& page : doc.pages)
      for (const auto& a : page.userAttributes) {
        text::JsonValue tag = text::ParseJson(a.value);
        tag.Remove("stampedUtc");
        view += "  " + a.name + "=" + std::to_string(tag.Members().size()) + " " + tag.Find("layout")->AsString() + "\n";
      }
  }
  return view;
}

// Two captures in `temp_` and the binder to build of them there.
class PlainBuildFixture : public ::testing::Test {
 protected:
  explicit PlainBuildFixture(const ::testsupport::TempFolder& temp) : temp_(temp) {
    first_.AddPage(1, "平面図", "A-101__01_平面図.xdw");
    first_.AddPage(2, "立面", "A-101__02_立面.xdw");
    second_.AddPage(1, "配置", "B-2__01_配置.xdw");
    manifests_ = {first_.Write("A-101.manifest.json"), second_.Write("B-2.manifest.json")};
  }
  void TearDown() override { platform::SetEnv("QM_XDW_FAULTS", ""); }

  int Main(const std::vector<std::string>& args) {
    fixture::Outcome run = fixture::RunMain(args);
    output_ = run.out;
    return run.code;
  }
  std::vector<std::string> Args() const { return {binder_, manifests_[0], manifests_[1]}; }
  std::vector<std::string> WorkFolders() const {
    std::vector<std::string> names;
    std::string root = platform::CombinePath(folders_.Temp(), "Folioset");
    if (platform::DirectoryExists(root))
      for (const auto& e : platform::ListDirectory(root)) names.push_back(e.name);
    return names;
  }

  const ::testsupport::TempFolder& temp_;
  ::testsupport::UserFolders folders_{temp_.Path()};
  std::string binder_ = platform::FullPath(temp_ / "本.xbd");
  StagedCapture first_{temp_ / "staging", platform::CombinePath(temp_ / "図面", "A-101.dwg")};
  StagedCapture second_{temp_ / "staging", platform::CombinePath(temp_ / "図面", "B-2.dwg")};
  std::vector<std::string> manifests_;
  std::string output_;
};

// Made before the fixture that works in it.
struct OwnFolder {
  ::testsupport::TempFolder folder;
};

// In a folder of the test's own.
class PlainBuildTest : private OwnFolder, public PlainBuildFixture {
 protected:
  PlainBuildTest() : PlainBuildFixture(folder) {}
};

// In the folder of one sweep, the same for each of its slices.
class PlainBuildSweep : public PlainBuildFixture, public ::testing::WithParamInterface<fixture::SweepSlice> {
 protected:
  PlainBuildSweep() : PlainBuildFixture(fixture::SweepFolder(kName)) {}
  static constexpr const char* kName = "plain build";
};

TEST_F(PlainBuildTest, ANewBinderFromEveryManifestInOrderAndTheListing) {
  EXPECT_EQ(Main(Args()), 0) << output_;
  EXPECT_EQ(BinderView(binder_), "A-101:2\n  KORVEX_SRC=7 平面図\n  KORVEX_SRC=7 立面\nB-2:1\n  KORVEX_SRC=7 配置\n");
  EXPECT_THAT(output_, HasSubstr("  バインダーに挿入: A-101\n  バインダーに挿入: B-2\n\n■ 検証: 本.xbd\n"
                                 "  種別=バインダー  内部文書数=2  総ページ数=3\n  p1: A-101.dwg / 平面図\n"
                                 "  p2: A-101.dwg / 立面\n  p3: B-2.dwg / 配置\n"));
  EXPECT_FALSE(platform::Exists(binder_ + ".dbuk-run"));
  EXPECT_THAT(WorkFolders(), IsEmpty());
  xdwformat::Content built = *xdwformat::ReadFile(binder_);
  text::JsonValue tag = text::ParseJson(built.binder.documents[0].pages[0].userAttributes[0].value);
  EXPECT_EQ(tag.Find("pathMode")->AsString(), "rel");
  EXPECT_EQ(tag.Find("dwgRel")->AsString(), std::string("図面") + platform::kPathSeparator + "A-101.dwg");
}

TEST_F(PlainBuildTest, AnExistingBinderIsBackedUpAndReplaced) {
  fixture::MakeSampleBinder(binder_);
  const std::string before = platform::ReadAllBytes(binder_);
  EXPECT_EQ(Main(Args()), 0) << output_;
  EXPECT_EQ(platform::ReadAllBytes(binder_ + ".dbuk"), before);
  EXPECT_THAT(BinderView(binder_), HasSubstr("B-2:1\n"));
}

TEST_F(PlainBuildTest, AFirstManifestThatDoesNotReadLeavesTheBinderAsItWas) {
  fixture::MakeSampleBinder(binder_);
  const std::string before = platform::ReadAllBytes(binder_);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{binder_, temp_ / "missing.manifest.json", manifests_[0]},
        std::vector<std::string>{binder_, temp_.Write("bad.json", "{")},
        std::vector<std::string>{binder_, "--keep-backup"}}) {
    EXPECT_EQ(Main(args), 1) << args[1];
    EXPECT_EQ(output_.rfind("エラー: ", 0), 0u) << output_;
    EXPECT_EQ(platform::ReadAllBytes(binder_), before);
    EXPECT_FALSE(platform::Exists(binder_ + ".dbuk"));
  }
  EXPECT_THAT(WorkFolders(), IsEmpty());
}

TEST_F(PlainBuildTest, DrawingStemsAreMeasuredAsDocuWorksMeasuresThem) {
  StagedCapture kanji{temp_ / "staging2", platform::CombinePath(temp_ / "図面", "𠮷.dwg")};
  kanji.AddPage(1, "平面図", "p1.xdw");
  EXPECT_EQ(Main({binder_, kanji.Write("𠮷.manifest.json")}), 0) << output_;
  EXPECT_EQ(BinderView(binder_), "𠮷:1\n  KORVEX_SRC=7 平面図\n");

  // Refused by the API all the same: a warning, and the binder is made.
  platform::SetEnv("QM_XDW_FAULTS", "XDW_SetDocumentNameInBinderW:1:-2147024809");  // invalid argument
  EXPECT_EQ(Main(Args()), 0) << output_;
  EXPECT_THAT(output_, HasSubstr("  ※ 文書名「A-101」は短すぎるため設定できません"));
  EXPECT_THAT(BinderView(binder_), HasSubstr("B-2:1\n"));
}

// The manifest is the user's own: a page file is found from its folder, and a
// rooted one where it says, wherever that is.
TEST_F(PlainBuildTest, PageFilesAreFoundFromTheManifestsFolderOrWhereARootedPathSays) {
  const std::string staging = first_.Folder();
  platform::CreateDirectories(platform::CombinePath(staging, "sub"));
  platform::CreateDirectories(temp_ / "elsewhere");
  struct Row {
    const char* what;
    std::string file;
  } rows[] = {
      {"in a subfolder", "sub/p.xdw"},
      {"in a subfolder, the target's separator", std::string("sub") + platform::kPathSeparator + "q.xdw"},
      {"with a leading dot", "./p.xdw"},
      {"up and into another folder", "../elsewhere/up.xdw"},
      {"absolute, inside the folder", platform::CombinePath(staging, "inside.xdw")},
      {"absolute, outside the folder", platform::CombinePath(temp_ / "elsewhere", "outside.xdw")},
#ifndef _WIN32
      {"a colon is a character of the name", "a:b.xdw"},
      {"so is a backslash", "a\\b.xdw"},
#endif
  };
  int pages = 0;
  for (const Row& row : rows) {
    // A page count of its own shows that this file, and no other, was merged.
    StagedCapture capture{staging, first_.Root().Find("dwg")->AsString()};
    capture.AddPage(1, "平面図", row.file, ++pages);
    EXPECT_EQ(Main({binder_, capture.Write("row.manifest.json")}), 0) << row.what << "\n" << output_;
    std::optional<xdwformat::Content> built = xdwformat::ReadFile(binder_);
    ASSERT_TRUE(built && built->binder.documents.size() == 1) << row.what;
    EXPECT_EQ(built->binder.documents[0].pages.size(), std::size_t(pages)) << row.what;
  }
}

// Reading a pipe or a device would wait for ever, and a NUL names no file:
// each is refused, shown whole, before the binder is touched.
TEST_F(PlainBuildTest, APageFileThatIsNoRegularFileIsRefusedBeforeAnyWrite) {
  fixture::MakeSampleBinder(binder_);
  const std::string before = platform::ReadAllBytes(binder_);
  const std::string staging = platform::FullPath(first_.Folder());
  platform::CreateDirectories(platform::CombinePath(staging, "folder.xdw"));
#ifndef _WIN32
  ::testsupport::UnreadFifo fifo{platform::CombinePath(staging, "pipe.xdw")};
#endif
  struct Row {
    std::string file;
    std::string shown;
  } rows[] = {
      {"folder.xdw", platform::CombinePath(staging, "folder.xdw")},
      {std::string("p\0q.xdw", 7), platform::CombinePath(staging, "p\xE2\x90\x80q.xdw")},
#ifdef _WIN32
      // Devices in any folder; Windows names the device itself.
      {"COM1", platform::FullPath(platform::CombinePath(staging, "COM1"))},
      {"AUX.xdw", platform::FullPath(platform::CombinePath(staging, "AUX.xdw"))},
#else
      {"pipe.xdw", fifo.Path()},
      {"/dev/null", "/dev/null"},  // a device that a regression would read to its end at once
#endif
  };
  for (const Row& row : rows) {
    StagedCapture taken = first_;
    taken.Root().Find("pages")->Items()[1].Set("file", text::JsonValue::String(row.file));
    const std::string manifest = taken.Write("taken.manifest.json");
    EXPECT_EQ(Main({binder_, manifest, manifests_[1]}), 1) << row.shown;
    EXPECT_EQ(output_, "エラー: ページファイルがありません: " + row.shown + "\n");
    EXPECT_EQ(platform::ReadAllBytes(binder_), before);
    EXPECT_FALSE(platform::Exists(binder_ + ".dbuk"));
    EXPECT_FALSE(platform::Exists(binder_ + ".dbuk-run"));
  }
#ifndef _WIN32
  EXPECT_FALSE(fifo.Opened());
#endif
}

// Only a file is read as a manifest: one that is a folder or a pipe is refused
// by what its open reaches, and a missing one with the system's own words.
TEST_F(PlainBuildTest, AManifestThatIsNoRegularFileIsRefusedUnread) {
  const std::string folder = temp_ / "folder.manifest.json";
  platform::CreateDirectories(folder);
  std::vector<std::string> refused = {folder};
#ifndef _WIN32
  // It feeds a real manifest, which a regression would build from.
  ::testsupport::UnreadFifo fifo{temp_ / "pipe.manifest.json", platform::ReadAllBytes(manifests_[0])};
  refused.push_back(fifo.Path());
#endif
  for (const std::string& manifest : refused) {
    EXPECT_EQ(Main({binder_, manifest}), 1) << manifest;
    EXPECT_EQ(output_, "エラー: 通常のファイルではありません（フォルダ・デバイス・パイプは読みません） : " + manifest + "\n");
    EXPECT_FALSE(platform::Exists(binder_));
  }
}

// A one-character name outside the ANSI code page leaves the document under
// its work file's name, with the warning; the binder is made.
TEST_F(PlainBuildTest, AOneCharacterNameOutsideTheAnsiCodePageIsOnlyWarnedAbout) {
  StagedCapture accented{temp_ / "staging2", platform::CombinePath(temp_ / "図面", "é.dwg")};
  accented.AddPage(1, "平面図", "p1.xdw");
  EXPECT_EQ(Main({binder_, accented.Write("é.manifest.json"), manifests_[1]}), 0) << output_;
  EXPECT_THAT(output_, HasSubstr("  ※ 文書名「é」は短すぎるため設定できません（DocuWorks は 2 文字以上）。"
                                 "あとで名前を変更してください。\n  バインダーに挿入: é\n  バインダーに挿入: B-2\n"));
  EXPECT_EQ(BinderView(binder_), "doc:1\n  KORVEX_SRC=7 平面図\nB-2:1\n  KORVEX_SRC=7 配置\n");
}

TEST_F(PlainBuildTest, AFailureAfterWritingPutsTheOldBinderBackOrDeletesTheNewOne) {
  platform::SetEnv("QM_XDW_FAULTS", "XDW_InsertDocumentToBinder(2):1:-5");
  EXPECT_EQ(Main(Args()), 1);
  EXPECT_THAT(output_, HasSubstr("エラー: XDW_InsertDocumentToBinder(B-2) 失敗 rc=-5"));
  EXPECT_FALSE(platform::Exists(binder_));
  EXPECT_FALSE(platform::Exists(binder_ + ".building"));

  fixture::MakeSampleBinder(binder_);
  const std::string before = platform::ReadAllBytes(binder_);
  platform::SetEnv("QM_XDW_FAULTS", "XDW_InsertDocumentToBinder(2):1:-6");
  EXPECT_EQ(Main(Args()), 1);
  EXPECT_THAT(output_, HasSubstr("エラー: XDW_InsertDocumentToBinder(B-2) 失敗 rc=-6"));
  EXPECT_EQ(platform::ReadAllBytes(binder_), before);
  EXPECT_FALSE(platform::Exists(binder_ + ".dbuk-run"));
}

TEST_F(PlainBuildTest, WhatLiesAtTheBinderPathAndIsNoBinderStaysUntouched) {
  const std::string dwg = temp_.Write("plan.dwg", "QMDWG 1\nlayout A\ntab 1\n");
  EXPECT_EQ(Main({dwg, manifests_[0]}), 1);
  EXPECT_EQ(output_, "エラー: DocuWorks のバインダーではないファイルがあるため、置き換えません: " + dwg + "\n");
  EXPECT_EQ(platform::ReadAllBytes(dwg), "QMDWG 1\nlayout A\ntab 1\n");
  // A DocuWorks document is the guard's refusal, before any marker.
  const std::string doc = first_.Folder() + platform::kPathSeparator + "A-101__01_平面図.xdw";
  const std::string docBytes = platform::ReadAllBytes(doc);
  EXPECT_EQ(Main({doc, manifests_[0]}), 1);
  EXPECT_EQ(output_.rfind("エラー: ", 0), 0u) << output_;
  EXPECT_EQ(platform::ReadAllBytes(doc), docBytes);
}

TEST_F(PlainBuildTest, ABusyBinderIsLeftAlone) {
  fixture::MakeSampleBinder(binder_);
  const std::string before = platform::ReadAllBytes(binder_);
  BinderGuard::Grab other = BinderGuard::TryGrabEx(binder_ + ".dbuk-run", /*create=*/true);
  ASSERT_TRUE(other.Marker.IsOpen());
  EXPECT_EQ(Main(Args()), 4) << output_;
  EXPECT_EQ(platform::ReadAllBytes(binder_), before);
  EXPECT_FALSE(platform::Exists(binder_ + ".dbuk"));
}

TEST_P(PlainBuildSweep, NothingIsLostWhereverTheDocuWorksCallsFail) {
  fixture::SweepPlan plan;
  plan.name = kName;
  plan.binder = binder_;
  plan.setUp = [&] {
    for (const char* suffix : {"", ".dbuk", ".dbuk-run", ".dbuk-old"}) platform::DeleteFile(binder_ + suffix);
    fixture::MakeSampleBinder(binder_);
  };
  plan.command = {::testsupport::ExecutablePath(::testsupport::BinFolder(), "Folioset"), Args(), {}};
  plan.restore = fixture::CommandRun{plan.command.program, {"restore", binder_}, {}};
  plan.state = BinderView;
  plan.scratch = temp_ / "sweep";
  platform::CreateDirectories(plan.scratch);
  std::vector<fixture::SweepProblem> problems = fixture::SweepProblems(plan, GetParam());
  EXPECT_TRUE(problems.empty()) << fixture::Described(problems);
}

// Slices of about a minute under Wine on a loaded machine.
INSTANTIATE_TEST_SUITE_P(Slices, PlainBuildSweep, ::testing::ValuesIn(fixture::Slices(4)), fixture::SliceTestName());

}  // namespace
}  // namespace folioset
