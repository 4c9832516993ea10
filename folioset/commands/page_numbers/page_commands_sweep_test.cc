// Every DocuWorks call of "pagenum" and "rotate" killed or failed in turn:
// the binder is never lost or left half-written.
#include <gtest/gtest.h>

#include "folioset/testsupport/test_binders.h"
#include "folioset/testsupport/fault_sweep.h"
#include "testsupport/build_paths.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

using namespace testbinders;

std::string FoliosetPath() { return ::testsupport::ExecutablePath(::testsupport::BinFolder(), "Folioset"); }

// A failed read that the commands pass over (a page or note that cannot be
// read is left alone, an unreadable name counts as empty) gives a sound binder
// that differs from the clean run's; every other outcome must be as before or
// as after.
bool PassedOverRead(const testsupport::SweepProblem& problem) {
  return problem.finding == testsupport::Finding::SuccessLeftOtherState && problem.exitCode == 0 && problem.fault &&
         problem.fault->function.rfind("XDW_Get", 0) == 0 && !problem.fault->Dies();
}

std::vector<testsupport::SweepProblem> Sweep(const std::string& binder, const std::function<void()>& setUp,
                               const std::vector<std::string>& args) {
  testsupport::SweepSpec spec;
  spec.binder = binder;
  spec.setUp = setUp;
  spec.command = {FoliosetPath(), args, {}};
  spec.restore = testsupport::CommandRun{FoliosetPath(), {"restore", binder}, {}};
  std::vector<testsupport::SweepProblem> problems;
  for (testsupport::SweepProblem& problem : testsupport::SweepProblems(spec))
    if (!PassedOverRead(problem)) problems.push_back(std::move(problem));
  return problems;
}

TEST(PageCommandsSweep, PageNumOverSeveralDocumentsLosesNothing) {
  ::testsupport::TempFolder folder;
  std::string binder = folder / "book.xbd";
  auto setUp = [&] {
    std::vector<xdwformat::Page> first = Pages(2);
    first[1].annotations = {Note(100, 200, "2 / 9", std::string("\x01")), Note(50, 50, "memo")};
    WriteBinder(binder, {Doc("表紙", first), Doc("平面図", Pages(2)), Doc("立面図", Pages(1))});
  };
  std::vector<testsupport::SweepProblem> problems = Sweep(binder, setUp, {"pagenum", binder, "--start-page", "2"});
  EXPECT_TRUE(problems.empty()) << testsupport::Described(problems);
}

TEST(PageCommandsSweep, RotateLosesNothing) {
  ::testsupport::TempFolder folder;
  std::string binder = folder / "book.xbd";
  auto setUp = [&] {
    xdwformat::Page page = Page(kA4Short, kA4Long, {Note(1000, 2000, "memo"), Note(9240, 27918, "2", std::string("\x01"))},
                                R"({"dwg":"D:/a.dwg","rotate":0})");
    WriteBinder(binder, {Doc("表紙", Pages(1)), Doc("平面図", {page, Page(kA4Short, kA4Long)})});
  };
  std::vector<testsupport::SweepProblem> problems = Sweep(binder, setUp, {"rotate", binder, "2", "90"});
  EXPECT_TRUE(problems.empty()) << testsupport::Described(problems);
}

}  // namespace
}  // namespace folioset
