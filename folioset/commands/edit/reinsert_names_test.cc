// The commands that take a document out of the binder and put it back keep
// its name, also one of a single character that DocuWorks will not set.
#include <gtest/gtest.h>

#include "folioset/testsupport/edit_test_fixture.h"
#include "platform/filesystem.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

using edit_test::Doc;
using edit_test::Tag;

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
    edit_test::WriteBinder(binder, {Doc{"平面図", {{Tag(temp / "A.dwg", "L1")}}}, Doc{"S", {{Tag(temp / "A.dwg", "L2")}}}});
    edit_test::Result r = edit_test::Run(c.args);
    ASSERT_EQ(r.Code, 0) << c.args[0] << "\n" << r.Output;
    std::vector<std::string> names;
    for (const auto& d : testbinders::ReadBinder(binder).documents) names.push_back(d.name);
    EXPECT_EQ(names, c.names) << c.args[0];
  }
}

}  // namespace
}  // namespace folioset
