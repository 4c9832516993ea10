// Building one tagged document from a manifest, read back from the file the
// DocuWorks stand-in wrote.
#include "folioset/core/build/build_document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "folioset/core/links/dwg_link.h"
#include "folioset/core/operation_error.h"
#include "folioset/core/xdw/document.h"
#include "platform/console.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"
#include "standins/xdwapi/format/file_io.h"
#include "testsupport/staged_capture.h"
#include "testsupport/temp_folder.h"
#include "text/compare.h"
#include "text/json.h"

namespace folioset {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testsupport::StagedCapture;

// A case-insensitive key comparison, passed as rotationKeys to show that the caller's comparison
// decides which layout an entry matches.
bool IgnoreCase(std::string_view a, std::string_view b) { return text::EqualsIgnoreCase(a, b); }

class BuildDocumentTest : public ::testing::Test {
 protected:
  // Clears injected faults even when a test ends early, so they cannot reach the next test.
  void TearDown() override { platform::SetEnv("QM_XDW_FAULTS", ""); }

  Program::BuildResult Build(const std::string& manifest, const BuiltCache::IntMap* rotations = nullptr,
                             const std::string& mode = "rel", BuiltCache::KeyEquals keys = BuiltCache::SameKey) {
    // output_ is set on both the return path and the throw path, so a test can check what was
    // printed before a failure.
    platform::ConsoleCapture console;
    try {
      Program::BuildResult result = Program::BuildDocument(manifest, work_, binder_, rotations, mode, keys);
      output_ = console.Text();
      return result;
    } catch (...) {
      output_ = console.Text();
      throw;
    }
  }

  // Reads the file back through xdwformat, so assertions see what was saved rather than what the
  // API reported.
  static xdwformat::Document Read(const std::string& path) { return xdwformat::ReadFile(path)->document; }
  static std::vector<std::int32_t> Widths(const xdwformat::Document& doc) {
    std::vector<std::int32_t> widths;
    for (const auto& page : doc.pages) widths.push_back(page.width);
    return widths;
  }
  // Finds the page's source tag by attribute name and parses its JSON; gives nullopt when the page
  // has none.
  static std::optional<text::JsonValue> Tag(const xdwformat::Page& page) {
    for (const auto& a : page.userAttributes)
      if (a.name == "KORVEX_SRC") return text::ParseJson(a.value);
    return std::nullopt;
  }

  // Declared first because the members below are built from it, and members are initialized in
  // declaration order.
  testsupport::TempFolder temp_;
  std::string work_ = temp_ / "work";
  std::string binder_ = platform::CombinePath(temp_ / "out", "book.xbd");
  std::string dwg_ = platform::CombinePath(temp_ / "図面", "A-101.dwg");
  // The recorded hash is 64 'C' characters, the value the tag checks expect back.
  StagedCapture staged_{temp_ / "staging", dwg_, std::string(64, 'C')};
  std::string output_;
};

// Pages are added as 2, 1, 3 to show that the order in which they are added does not decide the
// order of BuildResult::Pages or of the tags.
TEST_F(BuildDocumentTest, MergesInIndexOrderAndTagsEveryPage) {
  const std::string p2 = staged_.AddPage(2, "立面", "A-101__02_立面.xdw");
  const std::string p1 = staged_.AddPage(1, "平面図", "A-101__01_平面図.xdw");
  const std::string p3 = staged_.AddPage(3, "Layout3", "A-101__03_Layout3.xdw");
  Program::BuildResult built = Build(staged_.Write(), nullptr, "REL");

  EXPECT_EQ(built.Dwg, dwg_);
  EXPECT_THAT(built.Pages, ElementsAre(StagedPage{"平面図", p1}, StagedPage{"立面", p2}, StagedPage{"Layout3", p3}));
  EXPECT_EQ(platform::FileNameOf(built.Path), "doc.xdw");
  // The document lies in a build folder directly under the work folder.
  EXPECT_EQ(platform::ParentOf(platform::ParentOf(built.Path)), work_);
  // The header counts the manifest entries and the next lines the merged and the tagged pages. No
  // rotation clause appears because no page turned.
  EXPECT_EQ(output_,
            "■ A-101.dwg  ページ 3 件を結合\n  結合結果: 3 ページ\n  出自属性を 3 ページに書き込み\n");

  xdwformat::Document doc = Read(built.Path);
  EXPECT_THAT(Widths(doc), ElementsAre(StagedCapture::WidthOf(2), StagedCapture::WidthOf(1), StagedCapture::WidthOf(3)));
  const char* layouts[] = {"平面図", "立面", "Layout3"};
  for (std::size_t p = 0; p < 3; ++p) {
    std::optional<text::JsonValue> tag = Tag(doc.pages[p]);
    ASSERT_TRUE(tag) << p;
    std::vector<std::string> names;
    for (const auto& [name, value] : tag->Members()) names.push_back(name);
    // Checks the tag's member order, which follows the fields of SrcTagJson in BuildDocument.
    EXPECT_THAT(names, ElementsAre("dwg", "layout", "dwgSha256", "rotate", "stampedUtc", "dwgUnc", "dwgRel", "pathMode"));
    EXPECT_EQ(tag->Find("dwg")->AsString(), dwg_);
    EXPECT_EQ(tag->Find("layout")->AsString(), layouts[p]);
    EXPECT_EQ(tag->Find("dwgSha256")->AsString(), std::string(64, 'C'));
    EXPECT_EQ(tag->Find("rotate")->NumberText(), "0");
    // dwgUnc is null for this drawing, while dwgRel holds the path relative to the binder.
    EXPECT_TRUE(tag->Find("dwgUnc")->IsNull());
    EXPECT_EQ(tag->Find("dwgRel")->AsString(), *DwgLink::ToRelative(binder_, dwg_));
    EXPECT_EQ(tag->Find("pathMode")->AsString(), "abs");  // "REL" is not a mode of ours
  }
}

// Each page is its file's full path: taken from the manifest's folder, a
// rooted one as written.
TEST_F(BuildDocumentTest, FilesAreTakenFromTheManifestsFolderUnlessAbsolute) {
  const std::string elsewhere = temp_ / "elsewhere";
  platform::CreateDirectories(elsewhere);
  platform::CreateDirectories(platform::CombinePath(staged_.Folder(), "sub"));
  // Three spellings of a page file: a rooted path, a relative path into a subfolder, and one with
  // a leading "./" that comes back without it.
  const std::string absolute = staged_.AddPage(1, "L1", platform::CombinePath(elsewhere, "p1.xdw"));
  const std::string nested = staged_.AddPage(2, "L2", std::string("sub") + platform::kPathSeparator + "p2.xdw");
  const std::string dotted = staged_.AddPage(3, "L3", "./p3.xdw");
  Program::BuildResult built = Build(staged_.Write());
  EXPECT_THAT(built.Pages,
              ElementsAre(StagedPage{"L1", absolute}, StagedPage{"L2", nested},
                          StagedPage{"L3", platform::CombinePath(staged_.Folder(), "p3.xdw")}));
}

TEST_F(BuildDocumentTest, RotationsByLayoutTurnOnlyTheirPages) {
  staged_.AddPage(1, "Layout1", "p1.xdw");
  staged_.AddPage(2, "Layout2", "p2.xdw");
  staged_.AddPage(3, std::nullopt, "p3.xdw");  // a null layout takes no rotation
  const std::string manifest = staged_.Write();
  // Cases: an exact key turns Layout1, and a key differing only in case turns nothing under
  // SameKey. IgnoreCase matches both differently cased keys. An empty key matches no page, and the
  // null-layout page never turns.
  struct Case {
    BuiltCache::IntMap rotations;
    BuiltCache::KeyEquals keys;
    std::vector<int> expected;
  } cases[] = {
      {{{"Layout1", 90}}, BuiltCache::SameKey, {90, 0, 0}},
      {{{"layout1", 90}}, BuiltCache::SameKey, {0, 0, 0}},
      {{{"layout1", 270}, {"LAYOUT2", 180}}, IgnoreCase, {270, 180, 0}},
      {{{"", 90}}, BuiltCache::SameKey, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Each case builds the same manifest again into its own build folder.
    Program::BuildResult built = Build(manifest, &c.rotations, "rel", c.keys);
    xdwformat::Document doc = Read(built.Path);
    int turned = 0;
    for (std::size_t p = 0; p < 3; ++p) {
      EXPECT_EQ(Tag(doc.pages[p])->Find("rotate")->NumberText(), std::to_string(c.expected[p])) << p;
      // The rotation is checked both in the tag and on the page itself.
      EXPECT_EQ(doc.pages[p].rotation, c.expected[p]) << p;
      turned += c.expected[p] != 0;
    }
    EXPECT_TRUE(Tag(doc.pages[2])->Find("layout")->IsNull());
    // The rotation clause, with the count of turned pages, appears only when at least one page
    // turned.
    std::string last = "  出自属性を 3 ページに書き込み" +
                       (turned ? "、" + std::to_string(turned) + " ページに記憶された回転を適用" : std::string()) + "\n";
    EXPECT_THAT(output_, ::testing::EndsWith(last));
  }
}

// A capture may stage a layout as no page or as several: each merged page
// carries the layout of the document it came from, and one staged without a
// page is left out of the pages, so that the caller sees it lost.
TEST_F(BuildDocumentTest, EveryMergedPageCarriesTheLayoutItWasStagedFor) {
  struct Case {
    const char* what;
    int pagesOfL2;
    std::vector<std::string> layouts;  // of the merged pages, and of BuildResult::Pages
    std::string summary;
  } cases[] = {
      {"staged without a page", 0, {"L1", "L3"}, "  結合結果: 2 ページ\n  出自属性を 2 ページに書き込み\n"},
      {"staged as two pages", 2, {"L1", "L2", "L2", "L3"}, "  結合結果: 4 ページ\n  出自属性を 4 ページに書き込み\n"},
  };
  for (const Case& c : cases) {
    // Each case gets its own staging folder, and the last AddPage argument sets how many pages
    // L2's staged file holds.
    StagedCapture staged(temp_ / ("staging" + std::to_string(c.pagesOfL2)), dwg_);
    staged.AddPage(1, "L1", "p1.xdw");
    const std::string p2 = staged.AddPage(2, "L2", "p2.xdw", c.pagesOfL2);
    staged.AddPage(3, "L3", "p3.xdw");
    output_.clear();
    Program::BuildResult built = Build(staged.Write());
    // The header still counts the three manifest entries, whatever L2 produced.
    EXPECT_EQ(output_, "■ A-101.dwg  ページ 3 件を結合\n" + c.summary) << c.what;
    xdwformat::Document doc = Read(built.Path);
    ASSERT_EQ(doc.pages.size(), c.layouts.size()) << c.what;
    ASSERT_EQ(built.Pages.size(), c.layouts.size()) << c.what;
    for (std::size_t p = 0; p < c.layouts.size(); ++p) {
      EXPECT_EQ(Tag(doc.pages[p])->Find("layout")->AsString(), c.layouts[p]) << c.what << " " << p;
      EXPECT_EQ(built.Pages[p].Layout, c.layouts[p]) << c.what << " " << p;
      // Every listed page is a document of that one page.
      EXPECT_EQ(Read(built.Pages[p].Path).pages.size(), 1u) << c.what << " " << p;
      // The two-page staged file itself is never listed; each of its pages is cut out into a file
      // of its own.
      EXPECT_NE(built.Pages[p].Path, p2) << c.what << " " << p;
    }
  }
}

// buildCounter is process-wide, so changing the work folder does not restart the numbering.
TEST_F(BuildDocumentTest, EveryBuildOfTheRunGetsTheNextFolderWhateverTheWorkFolder) {
  staged_.AddPage(1, "L1", "p1.xdw");
  const std::string manifest = staged_.Write();
  std::string first = Build(manifest).Path;
  work_ = temp_ / "other work";
  std::string second = Build(manifest).Path;
  std::smatch a, b;
  const std::regex number(R"(build(\d+)$)");
  std::string folderA = platform::FileNameOf(platform::ParentOf(first));
  std::string folderB = platform::FileNameOf(platform::ParentOf(second));
  ASSERT_TRUE(std::regex_search(folderA, a, number)) << first;
  ASSERT_TRUE(std::regex_search(folderB, b, number)) << second;
  // Consecutive builds differ by exactly one in their folder number.
  EXPECT_EQ(std::stoi(b[1]), std::stoi(a[1]) + 1);
  EXPECT_EQ(platform::ParentOf(platform::ParentOf(second)), work_);
}

TEST_F(BuildDocumentTest, AManifestMustHoldWhatTheBuildReads) {
  staged_.AddPage(1, "L1", "p1.xdw");
  using text::JsonValue;
  struct Case {
    const char* what;
    std::function<void(JsonValue&)> edit;
  } cases[] = {
      {"no dwg", [](JsonValue& r) { r.Remove("dwg"); }},
      {"dwg a number", [](JsonValue& r) { r.Set("dwg", JsonValue::Int(1)); }},
      {"no dwgSha256", [](JsonValue& r) { r.Remove("dwgSha256"); }},
      {"dwgSha256 true", [](JsonValue& r) { r.Set("dwgSha256", JsonValue::Bool(true)); }},
      {"no pages", [](JsonValue& r) { r.Remove("pages"); }},
      {"pages an object", [](JsonValue& r) { r.Set("pages", JsonValue::Object()); }},
      {"a page a string", [](JsonValue& r) { r.Find("pages")->Push(JsonValue::String("p2.xdw")); }},
      {"no index", [](JsonValue& r) { r.Find("pages")->Items()[0].Remove("index"); }},
      {"index 1.0", [](JsonValue& r) { r.Find("pages")->Items()[0].Set("index", JsonValue::Number("1.0")); }},
      {"index 1e0", [](JsonValue& r) { r.Find("pages")->Items()[0].Set("index", JsonValue::Number("1e0")); }},
      {"index too big", [](JsonValue& r) { r.Find("pages")->Items()[0].Set("index", JsonValue::Number("3000000000")); }},
      {"index text", [](JsonValue& r) { r.Find("pages")->Items()[0].Set("index", JsonValue::String("1")); }},
      {"no layout", [](JsonValue& r) { r.Find("pages")->Items()[0].Remove("layout"); }},
      {"layout a list", [](JsonValue& r) { r.Find("pages")->Items()[0].Set("layout", JsonValue::Array()); }},
      {"no file", [](JsonValue& r) { r.Find("pages")->Items()[0].Remove("file"); }},
      {"file null", [](JsonValue& r) { r.Find("pages")->Items()[0].Set("file", JsonValue()); }},
  };
  // Each case edits a fresh copy of the valid capture and writes it under one shared name; every
  // missing or mistyped field must raise OperationError.
  for (const Case& c : cases) {
    StagedCapture broken = staged_;
    c.edit(broken.Root());
    EXPECT_THROW(Build(broken.Write("broken.manifest.json")), OperationError) << c.what;
  }
  // Text that is not a single JSON object: empty, unfinished, an array root, a trailing comma, two
  // values, or a comment. Any exception will do.
  for (const char* text : {"", "{", "[]", "{\"dwg\":\"a\",}", "{} {}", "// c\n{}"}) {
    std::string path = temp_.Write("text.manifest.json", text);
    EXPECT_ANY_THROW(Build(path)) << text;
  }
  // A manifest that does not exist fails with the platform error from reading it.
  EXPECT_THROW(Build(temp_ / "missing.manifest.json"), platform::PlatformError);
  EXPECT_FALSE(platform::Exists(work_)) << "nothing built before the manifest was read";
}

TEST_F(BuildDocumentTest, NullsAByteOrderMarkAndNegativeIndexesAreFine) {
  staged_.AddPage(0, "L0", "p0.xdw");
  // Index -5 sorts before 0, so the null-layout page comes first.
  staged_.AddPage(-5, std::nullopt, "pm.xdw");
  staged_.Root().Set("dwgSha256", text::JsonValue());
  std::string manifest = staged_.Write();
  // Prepends a byte order mark to the written manifest, which the reader must accept.
  platform::WriteAllBytes(manifest, "\xEF\xBB\xBF" + platform::ReadAllBytes(manifest));
  Program::BuildResult built = Build(manifest);
  // A null layout is listed as an empty name.
  EXPECT_EQ(built.Pages[0].Layout, "");
  EXPECT_EQ(built.Pages[1].Layout, "L0");
  EXPECT_TRUE(Tag(Read(built.Path).pages[0])->Find("dwgSha256")->IsNull());
}

TEST_F(BuildDocumentTest, TheFirstMissingPageFileStopsTheBuild) {
  staged_.AddPage(1, "L1", "p1.xdw");
  const std::string p2 = staged_.AddPage(2, "L2", "p2.xdw");
  const std::string p3 = staged_.AddPage(3, "L3", "p3.xdw");
  // Both p2 and p3 are deleted; the error names p2, the first missing file in index order.
  platform::DeleteFile(p3);
  platform::DeleteFile(p2);
  try {
    Build(staged_.Write());
    FAIL() << "built without its pages";
  } catch (const platform::PlatformError& e) {
    EXPECT_EQ(e.Kind(), platform::ErrorKind::NotFound);
    EXPECT_EQ(std::string(e.what()), "ページファイルがありません: " + p2);
  }
  // Nothing was printed, because the file check runs before the header line.
  EXPECT_EQ(output_, "");
}

// The manifest is a file anybody with access to the staging folder may write:
// its names reach the console with their control characters shown.
TEST_F(BuildDocumentTest, ControlCharactersOfTheManifestsNamesAreShownNotObeyed) {
  staged_.AddPage(1, "L1", "p1.xdw");
  // A drawing name holding escape sequences, a newline and a fake header line.
  staged_.Root().Set("dwg", text::JsonValue::String(temp_ / "A\x1B[2J\x1B[H偽\n■ A-101.dwg"));
  Build(staged_.Write());
  // The header must start with those characters shown as visible symbols, which keeps the fake
  // header on the real header's line.
  EXPECT_EQ(output_.rfind("■ A␛[2J␛[H偽␊■ A-101.dwg  ページ 1 件を結合\n", 0), 0u) << output_;

  StagedCapture hostile = staged_;
  // A page file name with control characters; the error message must show them the same way.
  const std::string page = "p\x1B]0;x\a.xdw";
  hostile.Root().Find("pages")->Items()[0].Set("file", text::JsonValue::String(page));
  const std::string manifest = hostile.Write("hostile.manifest.json");
  try {
    Build(manifest);
    FAIL() << "built from a page file that is not there";
  } catch (const platform::PlatformError& e) {
    EXPECT_EQ(std::string(e.what()),
              "ページファイルがありません: " + platform::CombinePath(platform::ParentOf(manifest), "p␛]0;x␇.xdw"));
  }
}

TEST_F(BuildDocumentTest, AFailingCallEndsTheBuildWithItsLabelAndClosesTheDocument) {
  staged_.AddPage(1, "L1", "p1.xdw");
  staged_.AddPage(2, "L2", "p2.xdw");
  const std::string manifest = staged_.Write();
  // Each fault entry makes the named call fail with the given return code. The message holds the
  // label passed to Xdw::Check and the code in decimal and hex.
  struct Case {
    const char* faults;
    const char* message;
  } cases[] = {
      {"XDW_MergeXdwFilesW:1:-5", "XDW_MergeXdwFilesW 失敗 rc=-5 (0xFFFFFFFB)"},
      {"XDW_SetPageUserAttribute(2,KORVEX_SRC):1:-7", "XDW_SetPageUserAttribute(page 2) 失敗 rc=-7 (0xFFFFFFF9)"},
      {"XDW_SaveDocument:1:-9", "XDW_SaveDocument 失敗 rc=-9 (0xFFFFFFF7)"},
  };
  // L2 is rotated so that XDW_RotatePage is called on page 2, where the last fault makes it fail.
  const BuiltCache::IntMap rotations{{"L2", 90}};
  for (const Case& c : cases) {
    // Set for each case and cleared after it, so only one call fails in each build.
    platform::SetEnv("QM_XDW_FAULTS", c.faults);
    try {
      Build(manifest, &rotations);
      ADD_FAILURE() << c.faults;
    } catch (const OperationError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    platform::SetEnv("QM_XDW_FAULTS", "");
  }
  platform::SetEnv("QM_XDW_FAULTS", "XDW_RotatePage(2):1:-3");
  try {
    Build(manifest, &rotations);
    ADD_FAILURE() << "rotation fault";
  } catch (const OperationError& e) {
    EXPECT_EQ(std::string(e.what()), "XDW_RotatePage(p2) 失敗 rc=-3 (0xFFFFFFFD)");
  }
  platform::SetEnv("QM_XDW_FAULTS", "");
  // Every handle was closed: each output can be opened for editing again.
  for (const auto& entry : platform::ListDirectory(work_)) {
    // A build whose merge failed leaves no doc.xdw and is skipped.
    std::string doc = platform::CombinePath(platform::CombinePath(work_, entry.name), "doc.xdw");
    if (!platform::FileExists(doc)) continue;
    Xdw::Document reopened = Xdw::Document::Open(doc, /*write=*/true);
    EXPECT_TRUE(reopened) << doc;
  }
}

}  // namespace
}  // namespace folioset
