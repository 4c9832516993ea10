// Each binder edit as a process of its own, killed or failed at every
// DocuWorks call it makes: the binder is always as before or as after.
#include <gtest/gtest.h>

#include <regex>
#include <tuple>

#include "folioset/testsupport/binder_fixture.h"
#include "folioset/testsupport/command_run.h"
#include "standins/xdwapi/format/file_io.h"
#include "text/json_writer.h"
#include "folioset/testsupport/fault_sweep.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"
#include "testsupport/build_paths.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

using fixture::FixtureDoc;
using fixture::kAnyDigest;
using fixture::TagBytes;

std::string Folioset() { return fixture::KillableFolioset(); }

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

  // One note a page, or several.
  void WriteSample(bool severalNotes) {
    auto notes = [&](std::vector<std::string> first, std::vector<std::string> more) {
      if (severalNotes) first.insert(first.end(), more.begin(), more.end());
      return first;
    };
    fixture::WriteBinder(
        binder, fixture::Docs({
                    FixtureDoc{"平面図",
                               {{TagBytes({.dwg = Dwg("A.dwg"), .layout = "L1", .digest = kAnyDigest, .mode = "abs"}),
                                 notes({"注記"}, {"寸法", "凡例"})}}},
                    FixtureDoc{"手動", {{std::nullopt, notes({"手書き"}, {"追記"})}}},
                    FixtureDoc{"断面図",
                               {{TagBytes({.dwg = Dwg("B.dwg"), .layout = "L1", .digest = kAnyDigest, .mode = "abs"}),
                                 notes({"通り芯"}, {"高さ"})},
                                {TagBytes({.dwg = Dwg("B.dwg"), .layout = "L1", .digest = kAnyDigest, .mode = "abs"}),
                                 notes({"詳細"}, {"仕上げ"})}}},
                }));
  }

  // With `keptBackup` the run keeps an older backup ("--keep-backup"); with
  // `fileSteps` the program's file steps are swept instead of its DocuWorks calls.
  std::vector<fixture::SweepProblem> Sweep(std::vector<std::string> args, bool severalNotes = false,
                                           bool keptBackup = false, bool fileSteps = false) {
    fixture::SweepPlan plan;
    plan.binder = binder;
    plan.setUp = [&, severalNotes, keptBackup] {
      if (keptBackup)
        fixture::WriteBinder(binder + ".dbuk", fixture::Docs({FixtureDoc{"前の版", {{std::nullopt, {"古い注記"}}}}}));
      WriteSample(severalNotes);
    };
    plan.keptBackup = keptBackup;
    if (keptBackup) args.push_back("--keep-backup");
    if (fileSteps) {
      plan.fileSteps = true;
      plan.positions = [](const std::string&, int) { return false; };
    }
    plan.command = {Folioset(), args, environment};
    plan.restore = fixture::CommandRun{Folioset(), {"restore", binder}, environment};
    plan.state = ContentWithoutStamps;
    plan.scratch = temp / "scratch";
    platform::CreateDirectories(plan.scratch);
    return fixture::SweepProblems(plan);
  }

  ::testsupport::TempFolder temp;
  std::string binder = temp / "b.xbd";
  std::vector<std::pair<std::string, std::string>> environment;
  std::string capture = ::testsupport::ExecutablePath(::testsupport::StandinsFolder(), "capture");
};

// How the binder meets the edit: one note a page, several, or several with an
// older backup kept.
enum class Binder { OneNote, SeveralNotes, KeptBackup };

class EditFaultSweepOf : public EditFaultSweep,
                         public ::testing::WithParamInterface<std::tuple<const char*, Binder>> {
 protected:
  std::vector<std::string> Arguments(const std::string& command) {
    if (command == "remove") return {"remove", binder, "2"};
    if (command == "rename") return {"rename", binder, "3", "新しい名前"};
    if (command == "order") return {"order", binder, "3,1,2"};
    if (command == "relink") return {"relink", binder, "1", Dwg("C.dwg")};
    if (command == "pathmode") return {"pathmode", binder, "rel", "1", "2", "3"};
    if (command == "add") return {"add", binder, Dwg("C.dwg"), "--capture", capture};
    const std::string list =
        temp.Write("list.json", "[{\"dwg\":\"" + text::EscapeJsonString(Dwg("A.dwg")) + "\"},{\"dwg\":\"" +
                                    text::EscapeJsonString(Dwg("C.dwg")) + "\"}]");
    return {"create", binder, "--spec", list, "--capture", capture};  // over the binder, which "restore" brings back
  }
};

TEST_P(EditFaultSweepOf, NothingIsLostAtAnyDocuWorksCall) {
  const auto [command, shape] = GetParam();
  const std::vector<fixture::SweepProblem> problems =
      Sweep(Arguments(command), shape != Binder::OneNote, shape == Binder::KeptBackup);
  EXPECT_TRUE(problems.empty()) << fixture::Described(problems);
}

// The guard's own file steps under a real edit: the marker, the backup and the
// files beside it, the save's record, the commit.
TEST_F(EditFaultSweep, RenameLosesNothingAtAnyFileStep) {
  for (bool keptBackup : {false, true}) {
    const std::vector<fixture::SweepProblem> problems =
        Sweep({"rename", binder, "3", "新しい名前"}, /*severalNotes=*/false, keptBackup, /*fileSteps=*/true);
    EXPECT_TRUE(problems.empty()) << (keptBackup ? "keeping the backup\n" : "") << fixture::Described(problems);
  }
}

#ifdef _WIN32
// Every run is a program started under Wine: the one-note binder only.
const Binder kBinders[] = {Binder::OneNote};
#else
const Binder kBinders[] = {Binder::OneNote, Binder::SeveralNotes, Binder::KeptBackup};
#endif

std::string CaseName(const ::testing::TestParamInfo<std::tuple<const char*, Binder>>& info) {
  static const char* const shapes[] = {"OneNote", "SeveralNotes", "KeptBackup"};
  return std::string(std::get<0>(info.param)) + "_" + shapes[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(
    EachEdit, EditFaultSweepOf,
    ::testing::Combine(::testing::Values("remove", "rename", "order", "relink", "pathmode", "add", "create"),
                       ::testing::ValuesIn(kBinders)),
    CaseName);

}  // namespace
}  // namespace folioset
