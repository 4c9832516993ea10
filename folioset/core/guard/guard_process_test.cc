// The guard across real processes: every DocuWorks call of a guarded edit
// killed or failed in turn, and two guarded commands started together.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <thread>

#include "folioset/core/exit_code.h"
#include "folioset/core/guard/side_files.h"
#include "shared/file_sha256.h"
#include "folioset/core/json/app_json.h"
#include "folioset/testsupport/fault_sequence.h"
#include "folioset/testsupport/file_holder.h"
#include "folioset/testsupport/fault_sweep.h"
#include "folioset/testsupport/sample_binder.h"
#include "folioset/testsupport/sweep_slices.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "testsupport/build_paths.h"
#include "testsupport/helper_process.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

std::string GuardedEdit() { return ::testsupport::ExecutablePath(::testsupport::TestsFolder(), "guarded_edit"); }

// A fresh binder with no side files, or with an older backup and a marker
// left by an interrupted run.
void FreshBinder(const std::string& binder, bool interrupted) {
  for (const std::string& side : SideFiles(binder).All()) platform::DeleteFile(side);
  platform::DeleteFile(binder);
  fixture::MakeSampleBinder(binder);
  if (!interrupted) return;
  platform::CopyFileOverwrite(binder, binder + ".dbuk");
  platform::WriteAllBytes(binder + ".dbuk-run", Program::JsonBytes(MarkerJson{"edit", "2024-05-06 07:08:09", 42,
                                                                              "WS01", "tanaka", true, false, ""}));
}

// The guarded edit of `binder`, with `extra` arguments, and "restore" after it.
fixture::SweepPlan EditPlan(const std::string& binder, std::vector<std::string> extra) {
  fixture::SweepPlan plan;
  plan.binder = binder;
  plan.command = {GuardedEdit(), {"edit", binder, "改訂版"}};
  for (std::string& a : extra) plan.command.arguments.push_back(std::move(a));
  plan.restore = fixture::CommandRun{GuardedEdit(), {"restore", binder}};
  return plan;
}

class GuardProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { binder = platform::FullPath(folder / "book.xbd"); }
  void Fresh(bool interrupted) { FreshBinder(binder, interrupted); }
  // A guarded edit of its own process that holds once it has taken the guard,
  // until the file `go` appears; wait for Ready() before relying on the hold.
  ::testsupport::HelperProcess StartHeldEdit(const std::string& name, const std::string& output,
                                             const std::vector<std::string>& extra = {}) {
    platform::DeleteFile(ready);
    platform::DeleteFile(go);
    platform::ProcessOptions o;
    o.program = GuardedEdit();
    o.arguments = {"edit", binder, name, "--ready", ready, "--go", go};
    o.arguments.insert(o.arguments.end(), extra.begin(), extra.end());
    o.stdoutFile = folder / output;
    ::testsupport::HelperProcess edit(o);
    for (int i = 0; i < 3000 && !Ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return edit;
  }
  bool Ready() const { return platform::FileExists(ready); }
  void Go() const { platform::WriteAllBytes(go, ""); }

  ::testsupport::TempFolder folder;
  std::string binder;
  std::string ready = folder / "ready";
  std::string go = folder / "go";
};

// One slice of a sweep of a table over the binder in the sweep's own folder.
// The tables cut each sweep in slices of about a minute under Wine on a
// loaded machine.
template <class Case>
class GuardSweep : public ::testing::TestWithParam<fixture::Sliced<Case>> {
 protected:
  const Case& Sweep() const { return this->GetParam().sweep; }
  fixture::SweepSlice Slice() const { return this->GetParam().slice; }
  // The plan's name: the suite's and the case's.
  std::string Name() const {
    return std::string(::testing::UnitTest::GetInstance()->current_test_suite()->name()) + " " + Sweep().name;
  }
  // `plan` under the sweep's name, with its slice judged.
  std::vector<fixture::SweepProblem> Problems(fixture::SweepPlan plan) const {
    plan.name = Name();
    return fixture::SweepProblems(plan, Slice());
  }

  std::string binder = platform::FullPath(fixture::SweepFolder(Name()) / "book.xbd");
};

struct EditCase {
  const char* name;
  bool interrupted;
  std::vector<std::string> extra;
  int slices;
};
using GuardedEditSweep = GuardSweep<EditCase>;

TEST_P(GuardedEditSweep, NoDocuWorksCallCanLoseTheBinder) {
  fixture::SweepPlan plan = EditPlan(binder, Sweep().extra);
  plan.setUp = [&] { FreshBinder(binder, Sweep().interrupted); };
  std::vector<fixture::SweepProblem> problems = Problems(plan);
  EXPECT_TRUE(problems.empty()) << fixture::Described(problems);
}

INSTANTIATE_TEST_SUITE_P(Cases, GuardedEditSweep,
                         ::testing::ValuesIn(fixture::EverySlice<EditCase>({
                             {"fresh_binder", false, {}, 1},
                             {"after_an_interrupted_run", true, {}, 1},
                             {"keeping_the_backup", false, {"--KEEP-backup"}, 1},
                         })),
                         fixture::SliceTestName());

// "restore" killed or failed at each of its DocuWorks calls: the check of the
// copy lies between copying the backup beside and the swap, the listing after.
struct RestoreCase {
  const char* name;
  bool interrupted;
  int slices;
};
using RestoreSweep = GuardSweep<RestoreCase>;

TEST_P(RestoreSweep, RestoreAlwaysLeavesABinder) {
  fixture::SweepPlan plan = EditPlan(binder, {});
  plan.command = {GuardedEdit(), {"restore", binder}, {}};
  plan.restore.reset();
  plan.setUp = [&] {
    FreshBinder(binder, Sweep().interrupted);
    std::string before = platform::ReadAllBytes(binder);
    fixture::EditSampleBinder(binder, "戻される編集");
    platform::WriteAllBytes(binder + ".dbuk", before);
  };
  std::vector<fixture::SweepProblem> problems;
  for (const fixture::SweepProblem& p : Problems(plan)) {
    // A listing that fails after the backup is back ends with its error,
    // the binder restored.
    std::size_t back = p.run.out.find("■ 更新前の状態に戻しました: book.xbd");
    bool listing = p.finding == fixture::Finding::FailureNotPutBack && back != std::string::npos &&
                   p.run.out.find("■ 検証: book.xbd", back) != std::string::npos;
    if (!listing) problems.push_back(p);
  }
  EXPECT_TRUE(problems.empty()) << fixture::Described(problems);
}

INSTANTIATE_TEST_SUITE_P(Cases, RestoreSweep,
                         ::testing::ValuesIn(fixture::EverySlice<RestoreCase>({
                             {"fresh_binder", false, 1},
                             {"after_an_interrupted_run", true, 1},
                         })),
                         fixture::SliceTestName());

bool NoDocuWorksCall(const std::string&, int) { return false; }

// The guard's own file steps (the marker, the backup and the files beside it,
// the rollback) ended or failed in turn.
struct GuardStepCase {
  const char* name;
  bool interrupted;
  std::vector<std::string> extra;
  int code;
  int slices;
  bool strays = false;  // copies that no record names lie beside
};
using GuardStepSweep = GuardSweep<GuardStepCase>;

TEST_P(GuardStepSweep, NoFileStepOfTheGuardCanLoseTheBinder) {
  fixture::SweepPlan plan = EditPlan(binder, Sweep().extra);
  plan.setUp = [&] {
    FreshBinder(binder, Sweep().interrupted);
    if (!Sweep().strays) return;
    // Another state of the binder where this run's copy goes, and an earlier
    // version's file: neither may ever be put back.
    const std::string binderBytes = platform::ReadAllBytes(binder);
    fixture::EditSampleBinder(binder, "どの記録にもない状態");
    platform::WriteAllBytes(binder + ".dbuk-undo", platform::ReadAllBytes(binder));
    platform::WriteAllBytes(binder + ".dbuk-prev", platform::ReadAllBytes(binder));
    platform::WriteAllBytes(binder, binderBytes);
  };
  plan.successCodes = {Sweep().code};
  plan.positions = NoDocuWorksCall;
  plan.fileSteps = true;
  std::vector<fixture::SweepProblem> problems = Problems(plan);
  EXPECT_TRUE(problems.empty()) << fixture::Described(problems);
}

INSTANTIATE_TEST_SUITE_P(Cases, GuardStepSweep,
                         ::testing::ValuesIn(fixture::EverySlice<GuardStepCase>({
                             {"committed", false, {}, 0, 2},
                             {"rolled_back", false, {"--fail", "2"}, 2, 2},
                             {"after_an_interrupted_run", true, {}, 0, 2},
                             {"keeping_the_backup", false, {"--keep-backup"}, 0, 2},
                             {"keeping_the_backup_rolled_back", false, {"--keep-backup", "--fail", "2"}, 2, 2},
                             {"beside_copies_no_record_names", false, {}, 0, 2, true},
                         })),
                         fixture::SliceTestName());

// "restore" ended or failed at each of its file steps, over an older backup,
// after an earlier "restore" that set something aside, and after a run that
// died while it wrote.
struct RestoreStepCase {
  const char* name;
  bool setAside, unfinished;
  int slices;
};
using RestoreStepSweep = GuardSweep<RestoreStepCase>;

TEST_P(RestoreStepSweep, NoFileStepOfRestoreCanLoseAnything) {
  const RestoreStepCase& c = Sweep();
  fixture::SweepPlan plan;
  plan.binder = binder;
  plan.command = {fixture::KillableFolioset(), {"restore", binder}, {}};
  plan.positions = NoDocuWorksCall;
  plan.fileSteps = true;
  plan.setUp = [&] {
    FreshBinder(binder, false);
    const std::string restorePoint = platform::ReadAllBytes(binder);
    fixture::EditSampleBinder(binder, "戻される編集");
    if (c.setAside) platform::WriteAllBytes(binder + ".dbuk-old", platform::ReadAllBytes(binder));
    fixture::EditSampleBinder(binder, "もう一度の編集");
    if (!c.unfinished) {
      platform::WriteAllBytes(binder + ".dbuk", restorePoint);
      return;
    }
    // The restore point, the dead run's copy of the binder before it, and its record.
    SideFiles sides(binder);
    platform::WriteAllBytes(sides.Backup, restorePoint);
    platform::WriteAllBytes(sides.Undo, platform::ReadAllBytes(binder));
    fixture::EditSampleBinder(binder, "書きかけ");
    MarkerJson record{"update", "2024-05-06 07:08:09", 42, "WS01", "tanaka", true, false, ".dbuk-undo"};
    record.BeforeSha256 = shared::Sha256(sides.Undo);
    platform::WriteAllBytes(sides.Marker, Program::JsonBytes(record));
  };
  std::vector<fixture::SweepProblem> problems = Problems(plan);
  EXPECT_TRUE(problems.empty()) << fixture::Described(problems);
}

INSTANTIATE_TEST_SUITE_P(Cases, RestoreStepSweep,
                         ::testing::ValuesIn(fixture::EverySlice<RestoreStepCase>({
                             {"an_older_backup", false, false, 2},
                             {"after_an_earlier_restore", true, false, 2},
                             {"after_a_run_that_died_while_it_wrote", true, true, 2},
                         })),
                         fixture::SliceTestName());

// Two runs in a row, the first killed at each of its file steps and the
// second killed at each of its own (or refused, or failed), then the recovery
// "status" advises.
struct TwoRuns {
  const char* what;
  std::vector<std::string> first, second;  // guarded_edit's arguments after the binder
  bool killSecond;
  int secondCode;
  bool dirtyStart;  // an earlier restore set something aside, and a stray lies beside
};
const TwoRuns kTwoRuns[] = {
    {"AnEditThenAnother", {"edit", "甲の編集"}, {"edit", "乙の編集"}, true, 0, false},
    {"AnEditKeepingItsBackupThenRestore", {"edit", "甲の編集", "--keep-backup"}, {"restore"}, true, 0, false},
    {"RestoreThenAnEdit", {"restore"}, {"edit", "乙の編集"}, true, 0, true},
    {"AnEditThenARefusedOne", {"edit", "甲の編集"}, {"edit", "乙の編集", "--refuse"}, false, 1, false},
    {"AnEditThenAFailedOne", {"edit", "甲の編集"}, {"edit", "乙の編集", "--fail", "2"}, false, 2, true},
    {"AnEditKeepingItsBackupThenAPlainOne", {"edit", "甲の編集", "--keep-backup"}, {"edit", "乙の編集"}, true, 0, false},
    {"APlainEditThenOneKeepingItsBackup", {"edit", "甲の編集"}, {"edit", "乙の編集", "--keep-backup"}, true, 0, false},
    {"AnEditThenRestore", {"edit", "甲の編集"}, {"restore"}, true, 0, false},
    {"RestoreThenRestore", {"restore"}, {"restore"}, true, 0, true},
    {"AnEditThenOneThatWritesNothing", {"edit", "甲の編集"}, {"edit", "乙の編集", "--unchanged"}, false, 0, false},
};

void PrintTo(const TwoRuns& runs, std::ostream* out) { *out << runs.what; }

class GuardSequenceTest : public GuardProcessTest, public ::testing::WithParamInterface<TwoRuns> {
 protected:
  fixture::CommandRun Edit(const std::vector<std::string>& words) const {
    fixture::CommandRun run{GuardedEdit(), {words[0], binder}};
    run.arguments.insert(run.arguments.end(), words.begin() + 1, words.end());
    return run;
  }
};

TEST_P(GuardSequenceTest, NoSecondRunLosesWhatTheFirstLeft) {
  const TwoRuns& c = GetParam();
  fixture::SequencePlan plan;
  plan.binder = binder;
  plan.scratch = folder.Path();
  plan.setUp = [&] {
    Fresh(false);
    const std::string before = platform::ReadAllBytes(binder);
    fixture::EditSampleBinder(binder, "前回の編集");
    platform::WriteAllBytes(binder + ".dbuk", before);
    if (!c.dirtyStart) return;
    platform::WriteAllBytes(binder + ".dbuk-old", platform::ReadAllBytes(binder));
    platform::WriteAllBytes(binder + ".dbuk-prev", "an earlier version's file");
  };
  plan.first = Edit(c.first);
  plan.second = Edit(c.second);
  plan.restore = Edit({"restore"});
  plan.killSecond = c.killSecond;
  plan.secondCodes = {c.secondCode};
#ifdef _WIN32
  // Process starts are slow under Wine: a sample of the pairs.
  plan.firstSteps = fixture::EveryNthStep(3);
  plan.secondSteps = fixture::EveryNthStep(3);
#endif
  std::vector<fixture::SweepProblem> problems = fixture::SequenceProblems(plan);
  EXPECT_TRUE(problems.empty()) << c.what << "\n" << fixture::Described(problems);
}

INSTANTIATE_TEST_SUITE_P(Pairs, GuardSequenceTest, ::testing::ValuesIn(kTwoRuns),
                         [](const ::testing::TestParamInfo<TwoRuns>& info) { return std::string(info.param.what); });

// The sample of a pair's steps under Wine: the first of every `every`, and the last.
TEST(EveryNthStep, ChoosesTheFirstOfEachRunOfStepsAndTheLast) {
  struct Case {
    int every, steps;
    std::vector<int> chosen;
  } cases[] = {
      {1, 4, {1, 2, 3, 4}},
      {3, 7, {1, 4, 7}},
      {3, 8, {1, 4, 7, 8}},
      {5, 1, {1}},
  };
  for (const Case& c : cases) {
    const auto choose = fixture::EveryNthStep(c.every);
    std::vector<int> chosen;
    for (int step = 1; step <= c.steps; ++step)
      if (choose(step, c.steps)) chosen.push_back(step);
    EXPECT_EQ(chosen, c.chosen) << "every " << c.every << " of " << c.steps;
  }
}

// However a sweep is cut, its slices together judge every point once. The
// state differs at every look, so each point judged shows as a problem.
TEST(SweepSlices, TogetherJudgeEveryPointOnce) {
  const std::string name = "the slices of a sweep of the save";
  const std::string binder = platform::FullPath(fixture::SweepFolder(name) / "book.xbd");
  fixture::SweepPlan plan = EditPlan(binder, {});
  plan.name = name;
  plan.setUp = [&] { FreshBinder(binder, false); };
  plan.positions = [](const std::string& function, int n) { return function == "XDW_SaveDocument" && n == 1; };
  plan.state = [looks = std::make_shared<int>(0)](const std::string&) { return std::to_string(++*looks); };
  const std::set<std::string> points = {"XDW_SaveDocument:1:die", "XDW_SaveDocument:1:" + plan.failCode,
                                        "XDW_SaveDocument:1:die-midway"};
  for (int count = 1; count <= 3; ++count) {
    std::map<std::string, int> judged;  // each point by the number of slices that judged it
    for (fixture::SweepSlice slice : fixture::Slices(count)) {
      std::set<std::string> inSlice;
      for (const fixture::SweepProblem& p : fixture::SweepProblems(plan, slice)) {
        ASSERT_TRUE(p.fault) << fixture::Described(p);
        inSlice.insert(p.fault->Entry());
      }
      for (const std::string& point : inSlice) ++judged[point];
    }
    std::map<std::string, int> once;
    for (const std::string& point : points) once[point] = 1;
    EXPECT_EQ(judged, once) << "in " << count << " slices";
  }
}

// A clean run that fails and says why counts, although the command would
// succeed when tried again: only a run that left no trace is tried again.
TEST_F(GuardProcessTest, SweepReportsACleanRunThatFailsOnlyTheFirstTime) {
  fixture::SweepPlan plan = EditPlan(binder, {});
  int setUps = 0;
  plan.setUp = [&] {
    Fresh(false);
    if (++setUps == 1) platform::DeleteFile(binder);  // the first time in a folder, the binder is missing
  };
  plan.positions = NoDocuWorksCall;
  std::vector<fixture::SweepProblem> problems = fixture::SweepProblems(plan);
  ASSERT_EQ(problems.size(), 1u) << fixture::Described(problems);
  EXPECT_EQ(problems[0].finding, fixture::Finding::CleanRunFailed) << fixture::Described(problems);
  EXPECT_EQ(setUps, 1) << "tried again";
}

TEST_F(GuardProcessTest, SweepCatchesAnUnguardedCommandThatSavesTwice) {
  fixture::SweepPlan plan = EditPlan(binder, {"--unguarded"});
  plan.setUp = [&] { Fresh(false); };
  std::vector<fixture::SweepProblem> problems = fixture::SweepProblems(plan);
  auto found = [&](fixture::Finding finding, const std::string& function, bool dies) {
    return std::any_of(problems.begin(), problems.end(), [&](const fixture::SweepProblem& p) {
      return p.finding == finding && p.fault && p.fault->function == function && p.fault->Dies() == dies;
    });
  };
  // Saved twice without a guard: a failed rename in the second edit is not put
  // back, and a death at the second save leaves the first edit behind.
  EXPECT_TRUE(found(fixture::Finding::FailureNotPutBack, "XDW_SetDocumentNameInBinderW", false))
      << fixture::Described(problems);
  EXPECT_TRUE(found(fixture::Finding::DeathHalfWritten, "XDW_SaveDocument", true)) << fixture::Described(problems);
}

TEST_F(GuardProcessTest, TwoCommandsAtOnceOneRunsTheOtherIsBusy) {
  Fresh(false);
  ::testsupport::HelperProcess one = StartHeldEdit("先の処理", "first.txt");
  ASSERT_TRUE(Ready());
  platform::ProcessOptions second;
  second.program = GuardedEdit();
  second.arguments = {"edit", binder, "後の処理"};
  second.stdoutFile = folder / "second.txt";
  ::testsupport::HelperProcess two(second);
  EXPECT_EQ(two->WaitForExit(), ExitCode::kBusy);
  Go();
  EXPECT_EQ(one->WaitForExit(), ExitCode::kSuccess);

  std::string busy = platform::ReadAllBytes(folder / "second.txt");
  EXPECT_EQ(busy.rfind("✘ このバインダーは別の処理が更新中です（PC: ", 0), 0u) << busy;
  EXPECT_NE(busy.find(" / 処理: edit / 開始: "), std::string::npos) << busy;
  EXPECT_NE(busy.find("）。"), std::string::npos) << busy;
  EXPECT_NE(busy.find("  終わるまでお待ちください。"), std::string::npos) << busy;

  std::string expected = folder / "expected.xbd";
  fixture::MakeSampleBinder(expected);
  fixture::EditSampleBinder(expected, "先の処理");
  EXPECT_EQ(platform::ReadAllBytes(binder), platform::ReadAllBytes(expected));
  EXPECT_FALSE(platform::FileExists(binder + ".dbuk-run"));
}

// Polls `done` until it holds, for a minute at most.
bool Await(const std::function<bool()>& done) {
  for (int i = 0; i < 6000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

// A reader that has the binder open for a moment, as "status" has, met by a
// writer at its start and at its save: the writer waits for the reader to
// let go instead of failing. The writer says when it meets the reader, and
// the reader lets go only then.
TEST_F(GuardProcessTest, AReaderBesideAWriterNeverFailsIt) {
  const std::string met = folder / "met", letGo = folder / "let-go";
  for (const bool atSave : {false, true}) {
    SCOPED_TRACE(atSave ? "at the save" : "at the start");
    Fresh(false);
    platform::DeleteFile(met);
    platform::DeleteFile(letGo);
    std::vector<std::string> cues = {"--met", met, "--let-go", letGo};
    if (atSave) cues.insert(cues.end(), {"--pause-at", "save"});
    ::testsupport::HelperProcess edit = StartHeldEdit("書き手", "writer.txt", cues);
    ASSERT_TRUE(Ready());

    ::testsupport::HelperProcess reader(
        {.program = ::testsupport::ExecutablePath(::testsupport::TestsFolder(), "hold_file"),
         .arguments = {binder, "reader"},
         .captureStdout = true});
    std::atomic<bool> held{false};
    reader->ReadUtf16Lines([&](std::string line) { held = held || line == "held"; });
    ASSERT_TRUE(Await([&] { return held.load(); }));
    Go();
    EXPECT_TRUE(Await([&] { return platform::FileExists(met); })) << "the writer never met the reader";
    reader->KillTree();
    reader->WaitForExit();
    platform::WriteAllBytes(letGo, "");
    EXPECT_EQ(edit->WaitForExit(), ExitCode::kSuccess) << platform::ReadAllBytes(folder / "writer.txt");
  }
}

// A reader's look at the marker of a run that died, as "status" takes it,
// holds the marker for a moment: a writer that starts then waits it out
// instead of refusing as busy.
TEST_F(GuardProcessTest, AWriterWaitsOutAReadersLookAtTheMarker) {
  Fresh(false);
  const std::string marker = binder + ".dbuk-run";
  platform::WriteAllBytes(marker, "");  // left by a run that died before it wrote
  const std::string met = folder / "met", letGo = folder / "let-go";
  std::optional<fixture::Holder> look(std::in_place, marker, "read");
  ASSERT_TRUE(look->Held());
  platform::ProcessOptions o;
  o.program = GuardedEdit();
  o.arguments = {"edit", binder, "書き手", "--met", met, "--let-go", letGo};
  o.stdoutFile = folder / "writer.txt";
  ::testsupport::HelperProcess writer(o);
  for (int i = 0; i < 6000 && !platform::FileExists(met); ++i)
    if (writer->WaitForExit(std::chrono::milliseconds(10))) break;
  EXPECT_TRUE(platform::FileExists(met)) << "the writer never waited for the marker";
  look.reset();
  platform::WriteAllBytes(letGo, "");
  EXPECT_EQ(writer->WaitForExit(), ExitCode::kSuccess) << platform::ReadAllBytes(folder / "writer.txt");
  EXPECT_FALSE(platform::FileExists(marker));
}

// "status" in a loop beside writing commands, as real processes: each writer
// is held, at its start or at its save, until a whole "status" has run beside
// it, and the polling goes on while it writes.
TEST_F(GuardProcessTest, StatusPollingBesideWritesNeverFailsThem) {
  Fresh(false);
  const std::string folioset = ::testsupport::ExecutablePath(::testsupport::BinFolder(), "Folioset");
  std::atomic<bool> done{false};
  std::atomic<int> statuses{0};  // the runs of "status" that have ended
  std::string refused;  // a start the system refused ends the polling, not the test binary
  std::thread polling([&] {
    while (!done) {
      platform::ProcessOptions o;
      o.program = folioset;
      o.arguments = {"status", binder};
      o.stdoutFile = folder / "status.txt";
      try {
        ::testsupport::HelperProcess status(o);
        status->WaitForExit();
        ++statuses;
      } catch (const std::exception& e) {
        refused = e.what();
        return;
      }
    }
  });
  for (int round = 0; round < 10 && refused.empty(); ++round) {
    const std::string output = "writer" + std::to_string(round) + ".txt";
    std::vector<std::string> atSave;
    if (round % 2 == 1) atSave = {"--pause-at", "save"};
    ::testsupport::HelperProcess edit = StartHeldEdit("版" + std::to_string(round), output, atSave);
    ASSERT_TRUE(Ready()) << round;
    // One that started after the writer got here, run to its end.
    const int seen = statuses;
    EXPECT_TRUE(Await([&] { return statuses >= seen + 2 || !refused.empty(); })) << "no status beside round " << round;
    Go();
    EXPECT_EQ(edit->WaitForExit(), ExitCode::kSuccess) << platform::ReadAllBytes(folder / output);
  }
  done = true;
  polling.join();
  EXPECT_EQ(refused, "") << "the polling stopped";
}

// A command refused as busy opens nothing: its check of the binder would
// meet the running command's writes.
TEST_F(GuardProcessTest, ACommandRefusedAsBusyLeavesTheBinderAlone) {
  Fresh(false);
  ::testsupport::HelperProcess one = StartHeldEdit("先の処理", "first.txt");
  ASSERT_TRUE(Ready());
  std::string scratch = folder / "second";
  platform::CreateDirectories(scratch);
  fixture::RunResult second = fixture::RunCommand({GuardedEdit(), {"edit", binder, "後の処理"}, {}}, {}, scratch);
  Go();
  EXPECT_EQ(second.code, ExitCode::kBusy) << second.out;
  EXPECT_TRUE(second.calls.empty()) << second.calls.size() << " calls, the first " << second.calls.front().function;
  EXPECT_EQ(one->WaitForExit(), ExitCode::kSuccess);
}

TEST_F(GuardProcessTest, TwoCommandsStartedTogetherNeverBothWrite) {
  for (int round = 0; round < 3; ++round) {
    Fresh(false);
    std::vector<::testsupport::HelperProcess> runs;
    for (const char* name : {"一番目", "二番目"}) {
      platform::ProcessOptions o;
      o.program = GuardedEdit();
      o.arguments = {"edit", binder, name};
      o.stdoutFile = folder / (std::string(name) + ".txt");
      runs.emplace_back(o);
    }
    int a = runs[0]->WaitForExit(), b = runs[1]->WaitForExit();
    // Either one ran after the other, or one found the other busy.
    EXPECT_TRUE((a == 0 && b == 0) || (a == 0 && b == ExitCode::kBusy) || (a == ExitCode::kBusy && b == 0))
        << a << " " << b;
    EXPECT_FALSE(platform::FileExists(binder + ".dbuk-run"));
  }
}

}  // namespace
}  // namespace folioset
