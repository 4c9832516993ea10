// Every DocuWorks call of "pagenum", "pgnalign" and "rotate" killed or failed
// in turn: the binder is never lost or left half-written, and a failed call
// never ends with success short of the clean run's result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folioset/testsupport/binder_fixture.h"
#include "folioset/testsupport/fault_sweep.h"
#include "platform/filesystem.h"
#include "testsupport/build_paths.h"
#include "testsupport/temp_folder.h"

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

class PageCommandsSweep : public ::testing::TestWithParam<Variant> {
 protected:
  std::vector<fixture::SweepProblem> Sweep(const std::function<void()>& write, std::vector<std::string> args) {
    const Variant& v = GetParam();
    if (v.keptBackup) args.push_back("--keep-backup");
    fixture::SweepPlan plan;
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
    return fixture::SweepProblems(plan);
  }
  int Notes() const { return GetParam().notes; }

  ::testsupport::TempFolder folder;
  std::string binder = folder / "book.xbd";
};

TEST_P(PageCommandsSweep, PageNumOverSeveralDocumentsLosesNothing) {
  auto write = [&] {
    std::vector<xdwformat::Page> first = Pages(2);
    first[1].annotations = With({Note(100, 200, "2 / 9", std::string("\x01"))}, Memos(Notes(), 5000));
    WriteBinder(binder, {Doc("表紙", first), Doc("平面図", Pages(2)), Doc("立面図", Pages(1))});
  };
  std::vector<fixture::SweepProblem> problems = Sweep(write, {"pagenum", binder, "--start-page", "2"});
  EXPECT_TRUE(problems.empty()) << fixture::Described(problems);
}

TEST_P(PageCommandsSweep, PgnAlignLosesNothing) {
  auto write = [&] {
    auto numbers = [](const std::string& text) {
      return std::vector<xdwformat::Annotation>{Note(9000, 28000, text, std::string("\x01")),
                                                Note(12000, 28000, "3", std::string("\x02"))};
    };
    WriteBinder(binder, {Doc("平面図", {Page(kA4Short, kA4Long, With(numbers("1 / 3"), Memos(Notes(), 3000))),
                                        Page(kA4Long, kA4Short, With(numbers("2 / 3"), Memos(Notes(), 3000)))}),
                         Doc("立面図", {Page(kA4Short, kA4Long, numbers("3 / 3"))})});
  };
  std::vector<fixture::SweepProblem> problems = Sweep(write, {"pgnalign", binder, "1"});
  EXPECT_TRUE(problems.empty()) << fixture::Described(problems);
}

TEST_P(PageCommandsSweep, RotateLosesNothing) {
  auto write = [&] {
    std::vector<xdwformat::Annotation> notes = Memos(Notes(), 2000);
    if (Notes() > 1) notes.push_back(Note(9240, 27918, "2", std::string("\x01")));
    xdwformat::Page turned = Page(kA4Short, kA4Long, notes, R"({"dwg":"D:/a.dwg","rotate":0})");
    xdwformat::Page kept = Page(kA4Long, kA4Short, Memos(Notes(), 4000), R"({"dwg":"D:/a.dwg","rotate":90})");
    WriteBinder(binder, {Doc("表紙", Pages(1)), Doc("平面図", {turned, kept, Page(kA4Short, kA4Long)})});
  };
  std::vector<fixture::SweepProblem> problems = Sweep(write, {"rotate", binder, "2", "90"});
  EXPECT_TRUE(problems.empty()) << fixture::Described(problems);
}

INSTANTIATE_TEST_SUITE_P(Binders, PageCommandsSweep, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<Variant>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace folioset
