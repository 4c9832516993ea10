// The commands that take a document out of the binder and put it back keep
// its name, also one of a single character that DocuWorks will not set.
#include <gtest/gtest.h>

#include "folioset/testsupport/binder_fixture.h"
#include "folioset/testsupport/command_run.h"
#include "platform/filesystem.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

using fixture::FixtureDoc;
using fixture::kAnyDigest;
using fixture::TagBytes;

// A name outside the ANSI code page cannot name the file the document is put
// back from: it comes back under its work file's name, with the warning.
TEST(ReinsertNamesTest, AOneCharacterNameSurvivesOrderAndRotateOrIsWarnedAbout) {
  testsupport::TempFolder temp;
  const std::string binder = temp / "b.xbd";
  platform::WriteAllBytes(temp / "A.dwg", "QMDWG 1\n");
  struct Case {
    std::vector<std::string> args;
    std::string second;  // the name of document 2
    std::vector<std::string> names;
    bool warned;
  } cases[] = {
      {{"order", binder, "2,1"}, "S", {"S", "平面図"}, false},
      {{"rotate", binder, "2", "90"}, "S", {"平面図", "S"}, false},
      {{"order", binder, "2,1"}, "é", {"doc2", "平面図"}, true},
      {{"rotate", binder, "2", "90"}, "é", {"平面図", "rotate_new"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.second);
    fixture::WriteBinder(
        binder,
        fixture::Docs(
            {FixtureDoc{"平面図",
                        {{TagBytes({.dwg = temp / "A.dwg", .layout = "L1", .digest = kAnyDigest, .mode = "rel"})}}},
             FixtureDoc{c.second,
                        {{TagBytes({.dwg = temp / "A.dwg", .layout = "L2", .digest = kAnyDigest, .mode = "rel"})}}}}));
    fixture::Outcome r = fixture::RunMain(c.args);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.Printed("  ※ 文書名「" + c.second +
                        "」は短すぎるため設定できません（DocuWorks は 2 文字以上）。あとで名前を変更してください。"),
              c.warned)
        << r.out;
    std::vector<std::string> names;
    for (const auto& d : fixture::ReadBinder(binder).documents) names.push_back(d.name);
    EXPECT_EQ(names, c.names);
  }
}

}  // namespace
}  // namespace folioset
