#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/filesystem.h"
#include "platform/process.h"
#include "standins/xdwapi/api/api_test_fixture.h"
#include "standins/xdwapi/format/file_io.h"
#include "standins/xdwapi/tools/describe.h"
#include "standins/xdwapi/tools/fixture_maker.h"
#include "testsupport/build_paths.h"
#include "testsupport/helper_process.h"

namespace xdwtools {
namespace {

using xdwapi::testing::TryOpen;

TEST(FixtureMaker, MakesDocumentsAndBindersThatDescribeThemselves) {
  testsupport::TempFolder folder;
  std::string doc = folder / "平面図.xdw", binder = folder / "b.xbd", why;
  std::optional<MadeFile> made =
      MakeFixture({"document", doc, "42000x29700", "21000x29700r90", "--attr", "1:KORVEX_SRC={\"layout\":\"A1\"}",
                   "--note", "2:100,200:3 / 12", "--doc-attr", "X=\x01"},
                  why);
  ASSERT_TRUE(made) << why;
  xdwformat::WriteFile(made->path, made->content);
  made = MakeFixture({"binder", binder, doc, "別名=" + doc, "--attr", "KORVEX_PGN_CFG={}"}, why);
  ASSERT_TRUE(made) << why;
  EXPECT_EQ(Describe(made->content),
            "binder: 2 documents, 4 pages\n"
            "attribute KORVEX_PGN_CFG = \"{}\"\n"
            "document 1 \"平面図\": 2 pages\n"
            "  attribute X = 0x01\n"
            "  page 1 (binder page 1): 42000 x 29700, rotation 0, 6 strokes, 0 images, 0 annotations\n"
            "    attribute KORVEX_SRC = \"{\"layout\":\"A1\"}\"\n"
            "  page 2 (binder page 2): 21000 x 29700, rotation 90, 7 strokes, 0 images, 1 annotations\n"
            "    annotation 1: type 0x8011 at 100,200 size 1056 x 352\n"
            "      %Text = \"3 / 12\"\n"
            "document 2 \"別名\": 2 pages\n"
            "  attribute X = 0x01\n"
            "  page 1 (binder page 3): 42000 x 29700, rotation 0, 6 strokes, 0 images, 0 annotations\n"
            "    attribute KORVEX_SRC = \"{\"layout\":\"A1\"}\"\n"
            "  page 2 (binder page 4): 21000 x 29700, rotation 90, 7 strokes, 0 images, 1 annotations\n"
            "    annotation 1: type 0x8011 at 100,200 size 1056 x 352\n"
            "      %Text = \"3 / 12\"\n");
}

TEST(FixtureMaker, PutsANoteOnAPageOfAnExistingBinder) {
  testsupport::TempFolder folder;
  std::string doc = folder / "a.xdw", binder = folder / "b.xbd", why;
  std::optional<MadeFile> made = MakeFixture({"document", doc, "42000x29700", "42000x29700"}, why);
  ASSERT_TRUE(made) << why;
  xdwformat::WriteFile(made->path, made->content);
  made = MakeFixture({"binder", binder, doc, doc}, why);
  ASSERT_TRUE(made) << why;
  xdwformat::WriteFile(made->path, made->content);

  made = MakeFixture({"note", binder, "2:1:100,200:確認"}, why);
  ASSERT_TRUE(made) << why;
  ASSERT_EQ(made->content.binder.documents.size(), 2u);
  EXPECT_TRUE(made->content.binder.documents[0].pages[0].annotations.empty());
  ASSERT_EQ(made->content.binder.documents[1].pages[0].annotations.size(), 1u);
  EXPECT_EQ(made->content.binder.documents[1].pages[0].annotations[0].x, 100);
  EXPECT_TRUE(made->content.binder.documents[1].pages[1].annotations.empty());

  for (const char* target : {"3:1:0,0:x", "2:3:0,0:x", "2:1:0:x", "2"}) {
    EXPECT_FALSE(MakeFixture({"note", binder, target}, why)) << target;
    EXPECT_FALSE(why.empty());
  }
  EXPECT_FALSE(MakeFixture({"note", doc, "1:1:0,0:x"}, why)) << "a document is no binder";
}

TEST(FixtureMaker, RefusesWordsItCannotRead) {
  std::string why;
  for (std::vector<std::string> words : std::vector<std::vector<std::string>>{
           {}, {"document", "a.xdw"}, {"document", "a.xdw", "0x100"}, {"document", "a.xdw", "100x100r45"},
           {"document", "a.xdw", "100x100", "--attr", "2:K=v"}, {"document", "a.xdw", "100x100", "--attr"},
           {"document", "a.xdw", "100x100", "--note", "1:5:x"}, {"picture", "a.xdw"}}) {
    EXPECT_FALSE(MakeFixture(words, why)) << (words.empty() ? "" : words.back());
    EXPECT_FALSE(why.empty());
  }
}

bool WaitFor(const std::string& path) {
  for (int i = 0; i < 400 && !platform::Exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return platform::Exists(path);
}

TEST(Holder, KeepsEditorsOutUntilToldToStop) {
  testsupport::TempFolder folder;
  std::string doc = xdwapi::testing::WriteDoc(folder, "held.xdw", 1000, 1000);
  std::string ready = folder / "ready", stop = folder / "stop";
  testsupport::HelperProcess holder({testsupport::ExecutablePath(testsupport::StandinsFolder(), "xdwhold"),
                                     {doc, "--ready-file", ready, "--stop-file", stop}});
  ASSERT_TRUE(WaitFor(ready));
  EXPECT_LT(TryOpen(doc, true), 0);
  EXPECT_GE(TryOpen(doc, false), 0);
  platform::WriteAllBytes(stop, "");
  EXPECT_EQ(holder->WaitForExit(std::chrono::seconds(20)), 0);
  EXPECT_GE(TryOpen(doc, true), 0);
}

}  // namespace
}  // namespace xdwtools
