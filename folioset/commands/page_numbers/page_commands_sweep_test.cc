// Every DocuWorks call of "pagenum", "pgnalign" and "rotate" killed or failed
// in turn: the binder is never lost or left half-written, and a failed call
// never ends with success short of the clean run's result.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "folioset/testsupport/binder_fixture.h"
#include "folioset/testsupport/fault_sweep.h"
#include "folioset/testsupport/sweep_slices.h"
#include "platform/filesystem.h"
#include "testsupport/build_paths.h"

namespace folioset {
namespace {

using namespace fixture;

std::string FoliosetPath() { return ::testsupport::ExecutablePath(::testsupport::BinFolder(), "Folioset"); }

// How the binder meets the command: one note beside the numbers (a page with
// a single note once lost it), several, or several under "--keep-backup" with
// an older backup beside the binder.
struct Variant {
  const char* name;
  int notes;
  bool keptBackup;
};
#ifdef _WIN32
// Every run is a program started under Wine: the one-note binder only.
const Variant kVariants[] = {{"OneNote", 1, false}};
#else
const Variant kVariants[] = {{"OneNote", 1, false}, {"SeveralNotes", 3, false}, {"KeptBackup", 3, true}};
#endif

std::vector<xdwformat::Annotation> Memos(int count, std::int32_t y) {
  std::vector<xdwformat::Annotation> notes;
  for (int i = 0; i < count; ++i) notes.push_back(Note(1000 + 500 * i, y + 1000 * i, "memo" + std::to_string(i + 1)));
  return notes;
}

std::vector<xdwformat::Annotation> With(std::vector<xdwformat::Annotation> notes,
                                        const std::vector<xdwformat::Annotation>& more) {
  notes.insert(notes.end(), more.begin(), more.end());
  return notes;
}

// Which command, over which binder, and the slices its points are judged in.
enum class Command { PageNum, PgnAlign, Rotate };
struct PageSweepCase {
  std::string name;
  Command command;
  Variant variant;
  int slices;
};

class PageCommandsSweep : public ::testing::TestWithParam<fixture::Sliced<PageSweepCase>> {
 protected:
  const Variant& Shape() const { return GetParam().sweep.variant; }
  int Notes() const { return Shape().notes; }

  void WritePageNum() const {
    std::vector<xdwformat::Page> first = Pages(2);
    first[1].annotations = With({Note(100, 200, "2 / 9", std::string("\x01"))}, Memos(Notes(), 5000));
    WriteBinder(binder, {Doc("表紙", first), Doc("平面図", Pages(2)), Doc("立面図", Pages(1))});
  }
  void WritePgnAlign() const {
    auto numbers = [](const std::string& text) {
      return std::vector<xdwformat::Annotation>{Note(9000, 28000, text, std::string("\x01")),
                                                Note(12000, 28000, "3", std::string("\x02"))};
    };
    WriteBinder(binder, {Doc("平面図", {Page(kA4Short, kA4Long, With(numbers("1 / 3"), Memos(Notes(), 3000))),
                                        Page(kA4Long, kA4Short, With(numbers("2 / 3"), Memos(Notes(), 3000)))}),
                         Doc("立面図", {Page(kA4Short, kA4Long, numbers("3 / 3"))})});
  }
  void WriteRotate() const {
    std::vector<xdwformat::Annotation> notes = Memos(Notes(), 2000);
    if (Notes() > 1) notes.push_back(Note(9240, 27918, "2", std::string("\x01")));
    xdwformat::Page turned = Page(kA4Short, kA4Long, notes, R"({"dwg":"D:/a.dwg","rotate":0})");
    xdwformat::Page kept = Page(kA4Long, kA4Short, Memos(Notes(), 4000), R"({"dwg":"D:/a.dwg","rotate":90})");
    WriteBinder(binder, {Doc("表紙", Pages(1)), Doc("平面図", {turned, kept, Page(kA4Short, kA4Long)})});
  }

  std::vector<fixture::SweepProblem> Sweep() {
    const auto& [sweep, slice] = GetParam();
    std::function<void()> write;
    std::vector<std::string> args;
    switch (sweep.command) {
      case Command::PageNum:
        write = [&] { WritePageNum(); };
        args = {"pagenum", binder, "--start-page", "2"};
        break;
      case Command::PgnAlign:
        write = [&] { WritePgnAlign(); };
        args = {"pgnalign", binder, "1"};
        break;
      case Command::Rotate:
        write = [&] { WriteRotate(); };
        args = {"rotate", binder, "2", "90"};
        break;
    }
    const Variant& v = Shape();
    if (v.keptBackup) args.push_back("--keep-backup");
    fixture::SweepPlan plan;
    plan.name = name;
    plan.binder = binder;
    plan.setUp = [&] {
      for (const char* side : {".dbuk", ".dbuk-run", ".dbuk-old", ".dbuk-prev"}) platform::DeleteFile(binder + side);
      if (v.keptBackup) WriteBinder(binder + ".dbuk", {Doc("前の版", Pages(1))});
      write();
    };
    plan.command = {FoliosetPath(), args, {}};
    plan.restore = fixture::CommandRun{FoliosetPath(), {"restore", binder}, {}};
    plan.keptBackup = v.keptBackup;
#ifdef _WIN32
    // Every run is a program started under Wine: the writes at every call, each kind of read once.
    plan.positions = fixture::WritesAndFirstReads;
#endif
    return fixture::SweepProblems(plan, slice);
  }

  const std::string name = "page commands " + GetParam().sweep.name;
  std::string binder = fixture::SweepFolder(name) / "book.xbd";
};

// Every run of "pagenum" over several documents, "pgnalign" and "rotate"
// loses nothing.
TEST_P(PageCommandsSweep, LosesNothing) {
  std::vector<fixture::SweepProblem> problems = Sweep();
  EXPECT_TRUE(problems.empty()) << fixture::Described(problems);
}

// Each command over each binder, in slices of about a minute under Wine on a
// loaded machine.
std::vector<PageSweepCase> EveryCommand() {
  const std::tuple<const char*, Command, int> commands[] = {
      {"PageNum", Command::PageNum, 7}, {"PgnAlign", Command::PgnAlign, 1}, {"Rotate", Command::Rotate, 2}};
  std::vector<PageSweepCase> cases;
  for (const auto& [command, which, slices] : commands)
    for (const Variant& v : kVariants) cases.push_back({std::string(command) + "_" + v.name, which, v, slices});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Binders, PageCommandsSweep, ::testing::ValuesIn(fixture::EverySlice(EveryCommand())),
                         fixture::SliceTestName());

}  // namespace
}  // namespace folioset
