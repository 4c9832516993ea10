// The fault sweep over "update": a split, the carry-over and the replacement
// of two documents, with the DocuWorks stand-in killing or failing each call.
#include <gtest/gtest.h>

#include <regex>

#include "folioset/testsupport/binder_fixture.h"
#include "folioset/core/cache/built_cache.h"
#include "folioset/core/shared_helpers.h"
#include "folioset/testsupport/fault_sweep.h"
#include "folioset/testsupport/sweep_slices.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "standins/xdwapi/format/codec.h"
#include "standins/xdwapi/format/file_io.h"
#include "testsupport/build_paths.h"
#include "testsupport/capture_script.h"
#include "testsupport/user_folders.h"

namespace folioset {
namespace {

using fixture::FixturePage;
using fixture::kA3Long;
using fixture::kA4Long;

// The binder without the moments its tags were stamped, which every run differs in.
std::string WithoutStamps(const std::string& binder) {
  if (!platform::FileExists(binder)) return "<missing>";
  std::optional<xdwformat::Content> content = xdwformat::ReadFile(binder);
  if (!content) return "<unreadable>";
  static const std::regex stamp("\"stampedUtc\":\"[^\"]*\"");
  for (xdwformat::Document& doc : content->binder.documents) {
    for (xdwformat::Page& page : doc.pages) {
      for (xdwformat::Attribute& a : page.userAttributes) a.value = std::regex_replace(a.value, stamp, "");
    }
  }
  return xdwformat::Encode(*content);
}

// One sweep: with the DocuWorks stand-in killing or failing each call, or
// (`fileSteps`) the program ending or failing at each of its file steps on
// the binder and its side files; with an older backup kept or not.
struct UpdateSweepCase {
  const char* name;
  bool keptBackup;
  bool fileSteps;
  int slices;
};
using Sliced = fixture::Sliced<UpdateSweepCase>;

// A split and two documents replaced, the points of one slice.
std::vector<fixture::SweepProblem> SweepUpdate(const Sliced& sliced) {
  const auto& [sweep, slice] = sliced;
  const bool keptBackup = sweep.keptBackup, fileSteps = sweep.fileSteps;
  const std::string name = std::string("update ") + sweep.name;
  const std::string folder = fixture::SweepFolder(name).Path();
  ::testsupport::UserFolders folders(folder);
  ::testsupport::CaptureScript script(folder);
  std::string floorPlan = platform::CombinePath(folder, "plan.dwg");
  std::string other = platform::CombinePath(folder, "other.dwg");
  std::string binder = platform::CombinePath(folder, "Set.xbd");
  platform::WriteAllBytes(floorPlan, "v1");
  platform::WriteAllBytes(other, "v1");
  std::string old = Program::Sha256(floorPlan);
  platform::WriteAllBytes(floorPlan, "QMDWG 1\n# changed\n");
  platform::WriteAllBytes(other, "QMDWG 1\n# changed too\n");

  fixture::SweepPlan plan;
  plan.name = name;
  plan.binder = binder;
  plan.setUp = [&] {
    // 1: plan A with a page added by hand behind it; 2: other E.
    FixturePage a{.tag = fixture::TagBytes({floorPlan, "A", old}), .notes = {"a1"}, .width = kA3Long,
                  .height = kA4Long};
    FixturePage hand{.notes = {"h1"}, .width = kA3Long, .height = kA4Long};
    FixturePage e{.tag = fixture::TagBytes({other, "E", old}), .notes = {"e1"}, .width = kA3Long, .height = kA4Long};
    fixture::WriteBinder(binder, {fixture::Doc("平面図", fixture::Pages(fixture::TellApart({a, hand}))),
                                  fixture::Doc("立面図", fixture::Pages(fixture::TellApart({e})))});
    if (keptBackup) fixture::WriteBinder(binder + ".dbuk", {fixture::Doc("前の版", fixture::Pages(1))});
    BuiltCache::DropAll(binder);
  };
  std::string folioset = fixture::KillableFolioset();
  plan.command = {folioset, {"update", binder, "--capture", ::testsupport::CaptureScript::Program()}};
  if (keptBackup) plan.command.arguments.push_back("--keep-backup");
  plan.keptBackup = keptBackup;
  plan.restore = fixture::CommandRun{folioset, {"restore", binder}};
  plan.state = WithoutStamps;
  plan.scratch = platform::CombinePath(folder, "scratch");
  platform::CreateDirectories(plan.scratch);
  if (fileSteps) {
    plan.fileSteps = true;
    plan.positions = [](const std::string&, int) { return false; };
  } else {
#ifdef _WIN32
    // Every run starts two programs under Wine: the writes at every call, each
    // kind of read once.
    plan.positions = fixture::WritesAndFirstReads;
#endif
  }

  // Nothing is let through: a death between two saves (a split, then each
  // replacement) leaves the saves before it with the marker and the backup,
  // and a close that fails keeps the stand-in's handle, and with it the
  // binder, so that the rollback cannot copy over it and leaves the marker;
  // the sweep recovers both by "restore" as "status" advises and checks that.
  std::vector<fixture::SweepProblem> problems = fixture::SweepProblems(plan, slice);
  BuiltCache::DropAll(binder);
  return problems;
}

class UpdateSweep : public ::testing::TestWithParam<Sliced> {};

TEST_P(UpdateSweep, NothingIsLost) {
  std::vector<fixture::SweepProblem> problems = SweepUpdate(GetParam());
  EXPECT_TRUE(problems.empty()) << fixture::Described(problems);
}

// In slices of about a minute under Wine on a loaded machine.
INSTANTIATE_TEST_SUITE_P(Each, UpdateSweep,
                         ::testing::ValuesIn(fixture::EverySlice<UpdateSweepCase>({
                             {"AtAnyCall", /*keptBackup=*/false, /*fileSteps=*/false, 8},
                             {"AtAnyFileStep", /*keptBackup=*/false, /*fileSteps=*/true, 3},
                             {"AtAnyFileStep_KeepingTheBackup", /*keptBackup=*/true, /*fileSteps=*/true, 3},
                         })),
                         fixture::SliceTestName());

}  // namespace
}  // namespace folioset
