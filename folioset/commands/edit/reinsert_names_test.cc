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

TEST(ReinsertNamesTest, AOneCharacterNameSurvivesOrderAndRotate) {
  testsupport::TempFolder temp;
  const std::string binder = temp / "b.xbd";
  platform::WriteAllBytes(temp / "A.dwg", "QMDWG 1\n");
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> names;
  } cases[] = {
      {{"order", binder, "2,1"}, {"S", "平面図"}},
      {{"rotate", binder, "2", "90"}, {"平面図", "S"}},
  };
  for (const Case& c : cases) {
    fixture::WriteBinder(
        binder,
        fixture::Docs(
            {FixtureDoc{"平面図",
                        {{TagBytes({.dwg = temp / "A.dwg", .layout = "L1", .digest = kAnyDigest, .mode = "rel"})}}},
             FixtureDoc{"S",
                        {{TagBytes({.dwg = temp / "A.dwg", .layout = "L2", .digest = kAnyDigest, .mode = "rel"})}}}}));
    fixture::Outcome r = fixture::RunMain(c.args);
    ASSERT_EQ(r.code, 0) << c.args[0] << "\n" << r.out;
    std::vector<std::string> names;
    for (const auto& d : fixture::ReadBinder(binder).documents) names.push_back(d.name);
    EXPECT_EQ(names, c.names) << c.args[0];
  }
}

}  // namespace
}  // namespace folioset
