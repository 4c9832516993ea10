// Each binder edit as a process of its own, killed or failed at every
// DocuWorks call it makes: the binder is always as before or as after.
#include <gtest/gtest.h>

#include <regex>

#include "folioset/testsupport/binder_fixture.h"
#include "folioset/testsupport/command_run.h"
#include "standins/xdwapi/format/file_io.h"
#include "text/json_writer.h"
#include "folioset/testsupport/fault_sweep.h"
#include "folioset/testsupport/sweep_slices.h"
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

// How the binder meets the edit: one note a page or several, with an older
// backup kept ("--keep-backup") or not; or no binder at the path.
struct BinderAtStart {
  bool severalNotes = false;
  bool keptBackup = false;
  bool none = false;
};

// The files of one sweep, the same for each of its slices: three drawings,
// the binder and the folders the program works in.
class EditFaultSweep : public ::testing::Test {
 protected:
  explicit EditFaultSweep(const std::string& name) : name(name), temp(fixture::SweepFolder(name)) {
    platform::CreateDirectories(temp / "dwg");
    for (const char* file : {"A.dwg", "B.dwg", "C.dwg"})
      platform::WriteAllBytes(platform::CombinePath(temp / "dwg", file), "QMDWG 1\nlayout L1\ntab 1\n");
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
  std::string Dwg(const std::string& file) { return platform::CombinePath(temp / "dwg", file); }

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

  // The points of `slice`: with `fileSteps` the program's file steps instead
  // of its DocuWorks calls.
  std::vector<fixture::SweepProblem> Sweep(std::vector<std::string> args, BinderAtStart start,
                                           fixture::SweepSlice slice, bool fileSteps = false) {
    fixture::SweepPlan plan;
    plan.name = name;
    plan.binder = binder;
    plan.setUp = [&, start] {
      if (start.keptBackup)
        fixture::WriteBinder(binder + ".dbuk", fixture::Docs({FixtureDoc{"前の版", {{std::nullopt, {"古い注記"}}}}}));
      if (start.none) platform::DeleteFile(binder);
      else WriteSample(start.severalNotes);
    };
    plan.keptBackup = start.keptBackup;
    if (start.keptBackup) args.push_back("--keep-backup");
    if (fileSteps) {
      plan.fileSteps = true;
      plan.positions = [](const std::string&, int) { return false; };
    }
    plan.command = {Folioset(), args, environment};
    plan.restore = fixture::CommandRun{Folioset(), {"restore", binder}, environment};
    plan.state = ContentWithoutStamps;
    plan.scratch = temp / "scratch";
    platform::CreateDirectories(plan.scratch);
    return fixture::SweepProblems(plan, slice);
  }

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
    return {"create", binder, "--spec", list, "--capture", capture};  // "restore" brings back a binder it replaced
  }

  const std::string name;
  const ::testsupport::TempFolder& temp;
  std::string binder = temp / "b.xbd";
  std::vector<std::pair<std::string, std::string>> environment;
  std::string capture = ::testsupport::ExecutablePath(::testsupport::StandinsFolder(), "capture");
};

// One sweep of a table and the slices its points are judged in.
struct EditSweepCase {
  std::string name;
  std::string command;
  BinderAtStart binder;
  int slices;
};
using Sliced = fixture::Sliced<EditSweepCase>;

class EditFaultSweepOf : public EditFaultSweep, public ::testing::WithParamInterface<Sliced> {
 protected:
  EditFaultSweepOf() : EditFaultSweep("edit calls " + GetParam().sweep.name) {}
};

TEST_P(EditFaultSweepOf, NothingIsLostAtAnyDocuWorksCall) {
  const auto& [sweep, slice] = GetParam();
  const std::vector<fixture::SweepProblem> problems = Sweep(Arguments(sweep.command), sweep.binder, slice);
  EXPECT_TRUE(problems.empty()) << fixture::Described(problems);
}

// The guard's own file steps under a real edit: the marker, the backup and the
// files beside it, the save's record, the commit; and a creation's move of the
// new binder into a place where none was.
class EditFileStepSweep : public EditFaultSweep, public ::testing::WithParamInterface<Sliced> {
 protected:
  EditFileStepSweep() : EditFaultSweep("edit steps " + GetParam().sweep.name) {}
};

TEST_P(EditFileStepSweep, NothingIsLostAtAnyFileStep) {
  const auto& [sweep, slice] = GetParam();
  const std::vector<fixture::SweepProblem> problems =
      Sweep(Arguments(sweep.command), sweep.binder, slice, /*fileSteps=*/true);
  EXPECT_TRUE(problems.empty()) << fixture::Described(problems);
}

// Each edit over each binder, cut in slices of about a minute under Wine on a
// loaded machine.
std::vector<EditSweepCase> EveryEdit() {
  const std::pair<const char*, BinderAtStart> binders[] = {
      {"OneNote", {}},
#ifndef _WIN32
      // Every run is a program started under Wine: there the one-note binder only.
      {"SeveralNotes", {.severalNotes = true}},
      {"KeptBackup", {.severalNotes = true, .keptBackup = true}},
#endif
  };
  const std::pair<const char*, int> commands[] = {{"remove", 2},   {"rename", 2}, {"order", 3},  {"relink", 3},
                                                  {"pathmode", 4}, {"add", 8},    {"create", 10}};
  std::vector<EditSweepCase> cases;
  for (const auto& [command, slices] : commands)
    for (const auto& [shape, start] : binders)
      cases.push_back({std::string(command) + "_" + shape, command, start, slices});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EachEdit, EditFaultSweepOf, ::testing::ValuesIn(fixture::EverySlice(EveryEdit())),
                         fixture::SliceTestName());

INSTANTIATE_TEST_SUITE_P(Each, EditFileStepSweep,
                         ::testing::ValuesIn(fixture::EverySlice<EditSweepCase>({
                             {"rename", "rename", {}, 1},
                             {"rename_KeptBackup", "rename", {.keptBackup = true}, 1},
                             {"create_NoBinder", "create", {.none = true}, 3},
                         })),
                         fixture::SliceTestName());

}  // namespace
}  // namespace folioset
