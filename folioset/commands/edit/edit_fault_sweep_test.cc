// Each binder edit as a process of its own, killed or failed at every
// DocuWorks call it makes: the binder is always as before or as after.
#include <gtest/gtest.h>

#include <regex>

#include "folioset/testsupport/edit_test_fixture.h"
#include "folioset/testsupport/fault_sweep.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"
#include "testsupport/build_paths.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

using edit_test::Doc;
using edit_test::Tag;

std::string Folioset() { return ::testsupport::ExecutablePath(::testsupport::BinFolder(), "Folioset"); }

// The binder's content with the moment each tag was stamped left out, so that
// two builds of the same drawing compare equal.
std::string ContentWithoutStamps(const std::string& binder) {
  if (!platform::FileExists(binder)) return "<missing>";
  std::optional<xdwformat::Content> content = xdwformat::ReadFile(binder);
  if (!content) return "<unreadable>";
  static const std::regex stamp("\"stampedUtc\":\"[^\"]*\"");
  std::string text;
  for (const xdwformat::Document& doc : content->binder.documents) {
    text += "[" + doc.name + "]";
    for (const xdwformat::Page& page : doc.pages) {
      text += " page notes=" + std::to_string(page.annotations.size());
      for (const xdwformat::Attribute& a : page.userAttributes)
        text += " " + a.name + "=" + std::regex_replace(a.value, stamp, "\"stampedUtc\":-");
    }
    text += "\n";
  }
  return text;
}

class EditFaultSweep : public ::testing::Test {
 protected:
  EditFaultSweep() {
    platform::CreateDirectories(temp / "dwg");
    for (const char* name : {"A.dwg", "B.dwg", "C.dwg"})
      platform::WriteAllBytes(platform::CombinePath(temp / "dwg", name), "QMDWG 1\nlayout L1\ntab 1\n");
    platform::CreateDirectories(temp / "tmp");
    // The program finds the DocuWorks stand-in by the ordinary library search.
    const std::string standins = ::testsupport::StandinsFolder();
#ifdef _WIN32
    environment = {{"TMP", temp / "tmp"}, {"TEMP", temp / "tmp"},
                   {"PATH", standins + ";" + platform::GetEnv("PATH").value_or("")}};
#else
    environment = {{"TMPDIR", temp / "tmp"}, {"XDG_DATA_HOME", temp / "data"}, {"LD_LIBRARY_PATH", standins}};
#endif
  }
  std::string Dwg(const std::string& name) { return platform::CombinePath(temp / "dwg", name); }

  void WriteSample() {
    edit_test::WriteBinder(binder, {
        Doc{"平面図", {{Tag(Dwg("A.dwg"), "L1", "abs"), {"注記"}}}},
        Doc{"手動", {{std::nullopt, {"手書き"}}}},
        Doc{"断面図", {{Tag(Dwg("B.dwg"), "L1", "abs")}}},
    });
  }

  std::vector<::folioset::testsupport::SweepProblem> Sweep(std::vector<std::string> args) {
    ::folioset::testsupport::SweepSpec spec;
    spec.binder = binder;
    spec.setUp = [&] {
      platform::DeleteFile(binder + ".dbuk");
      WriteSample();
    };
    spec.command = {Folioset(), args, environment};
    spec.restore = ::folioset::testsupport::CommandRun{Folioset(), {"restore", binder}, environment};
    spec.state = ContentWithoutStamps;
    spec.scratch = temp / "scratch";
    platform::CreateDirectories(spec.scratch);
    return ::folioset::testsupport::SweepProblems(spec);
  }

  ::testsupport::TempFolder temp;
  std::string binder = temp / "b.xbd";
  std::vector<std::pair<std::string, std::string>> environment;
  std::string capture = ::testsupport::ExecutablePath(::testsupport::StandinsFolder(), "capture");
};

class EditFaultSweepOf : public EditFaultSweep, public ::testing::WithParamInterface<const char*> {
 protected:
  std::vector<std::string> Arguments(const std::string& command) {
    if (command == "remove") return {"remove", binder, "2"};
    if (command == "rename") return {"rename", binder, "3", "新しい名前"};
    if (command == "order") return {"order", binder, "3,1,2"};
    if (command == "relink") return {"relink", binder, "1", Dwg("C.dwg")};
    // One document for "pathmode": a tag that cannot be read counts as no tag,
    // so with several documents a failed read would only leave one of them out.
    if (command == "pathmode") return {"pathmode", binder, "rel", "1"};
    if (command == "add") return {"add", binder, Dwg("C.dwg"), "--capture", capture};
    const std::string list =
        temp.Write("list.json", "[{\"dwg\":\"" + edit_test::JsonEscaped(Dwg("A.dwg")) + "\"},{\"dwg\":\"" +
                                    edit_test::JsonEscaped(Dwg("C.dwg")) + "\"}]");
    return {"create", binder, "--spec", list, "--capture", capture};  // over the binder, which "restore" brings back
  }
};

TEST_P(EditFaultSweepOf, NothingIsLostAtAnyDocuWorksCall) {
  const std::vector<::folioset::testsupport::SweepProblem> problems = Sweep(Arguments(GetParam()));
  EXPECT_TRUE(problems.empty()) << ::folioset::testsupport::Described(problems);
}

INSTANTIATE_TEST_SUITE_P(EachEdit, EditFaultSweepOf,
                         ::testing::Values("remove", "rename", "order", "relink", "pathmode", "add", "create"));

}  // namespace
}  // namespace folioset
