#pragma once
// The fault sweep over two runs in a row: a first run of a writing command
// killed at one of its file steps, then a second run that meets what the
// first one left (killed at one of its own file steps, or refused, or
// failed), then the recovery that "status" advises for the last of them.
//
//   fixture::SequencePlan plan;
//   plan.binder = ...; plan.setUp = [&] { ... };
//   plan.first = {fixture::KillableFolioset(), {"rename", binder, "1", "甲"}};
//   plan.second = {fixture::KillableFolioset(), {"rename", binder, "1", "乙"}};
//   plan.restore = {fixture::KillableFolioset(), {"restore", binder}};
//   EXPECT_TRUE(fixture::SequenceProblems(plan).empty());
//
// Each second run starts from the files the first one left. The rule it is
// judged by: a second run that commits reaches what a clean second run from
// there reaches, restore point and all; one that fails or is refused leaves
// the binder, the restore point and the story as it found them, and a
// "restore" after it does what it would have done before it; one that dies
// is recovered as "status" advises ("restore" for a story of a binder
// that may be half-written, nothing for one whose writes were done, the
// command again for one that never wrote) and then stands where a clean
// second run or a clean "restore" from there stands. The restore point that
// the second run found is never lost unless a command that took effect
// replaced it.
#include <functional>
#include <string>
#include <vector>

#include "folioset/testsupport/fault_sweep.h"

namespace folioset::fixture {

struct SequencePlan {
  std::string binder;
  std::function<void()> setUp;  // the state before the first run
  CommandRun first;
  CommandRun second;
  CommandRun restore;
  // The second run's clean exit codes (0 or 3: it commits; any other: it fails).
  std::vector<int> secondCodes = {0};
  // Kills the second run at its file steps; false: runs it whole (a refused
  // or failing command).
  bool killSecond = true;
  // Which file steps of each run are killed (1-based, of `steps`); all when unset.
  std::function<bool(int step, int steps)> firstSteps, secondSteps;
  // The state compared; by default the binder's bytes ("<missing>" when gone).
  std::function<std::string(const std::string& binder)> state;
  std::string scratch;  // output and traces; the binder's folder when empty
};

// The first of every `every` steps, and the last: a sample for slow targets.
std::function<bool(int step, int steps)> EveryNthStep(int every);

// Empty when the rule held for every pair.
std::vector<SweepProblem> SequenceProblems(const SequencePlan& plan);

}  // namespace folioset::fixture
