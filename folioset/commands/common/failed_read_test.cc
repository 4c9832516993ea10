// A writing command whose DocuWorks read fails stops through the guard: the
// binder as it was, exit code 1, the call and its code in the error line.
// Without the stop each of these runs ended with 0 and lost or doubled data.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "folioset/core/exit_code.h"
#include "folioset/core/shared_helpers.h"
#include "folioset/testsupport/binder_fixture.h"
#include "folioset/testsupport/command_run.h"
#include "platform/filesystem.h"
#include "platform/system.h"
#include "testsupport/capture_script.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

using namespace fixture;

constexpr char kOneNoteTurned[] = R"({"dwg":"D:/a.dwg","rotate":0})";
constexpr char kAlreadyTurned[] = R"({"dwg":"D:/a.dwg","rotate":90})";

// The page-number note and the last-page note of a numbered page.
std::vector<xdwformat::Annotation> Numbers(const std::string& text) {
  return {Note(9000, 28000, text, std::string("\x01")), Note(12000, 28000, "2", std::string("\x02"))};
}

struct Folder {
  ::testsupport::TempFolder temp;
  std::string binder = temp / "book.xbd";
};

struct Case {
  const char* name;
  std::function<void(Folder&)> write;  // the binder as the run finds it
  std::function<std::vector<std::string>(Folder&)> args;
  // QM_XDW_FAULTS of the run: the read in question by its call and arguments,
  // and which of the calls with those arguments it is.
  const char* faults;
  const char* label;   // the failed call as the error line names it
};

// Rotating document 2 of one A4 page whose tag and one note the run must keep.
void OneTurnedNote(Folder& f) {
  WriteBinder(f.binder, {Doc("表紙", Pages(1)), Doc("平面図", {Page(kA4Short, kA4Long, {Note(1000, 2000, "memo")},
                                                                     kOneNoteTurned)})});
}

// The same with a second page at the angle asked for, which is not turned.
void TurnedAndUnturned(Folder& f) {
  WriteBinder(f.binder, {Doc("表紙", Pages(1)),
                         Doc("平面図", {Page(kA4Short, kA4Long, {Note(1000, 2000, "memo")}, kOneNoteTurned),
                                        Page(kA4Long, kA4Short, {Note(3000, 4000, "keep")}, kAlreadyTurned)})});
}

std::vector<std::string> Rotate(Folder& f) { return {"rotate", f.binder, "2", "90"}; }

// Two documents printed from drawings, for "pathmode" over both.
void TwoDrawings(Folder& f) {
  auto printed = [](const std::string& dwg) {
    return Page(FixturePage{.tag = TagBytes({.dwg = dwg, .layout = "L1", .digest = kAnyDigest, .mode = "abs"})});
  };
  WriteBinder(f.binder, {Doc("平面図", {printed(f.temp.Write("A.dwg", "a"))}), Doc("断面図", {printed(f.temp.Write("B.dwg", "b"))})});
}

// A document whose drawing changed since it was printed.
void ChangedDrawing(Folder& f) {
  std::string dwg = f.temp.Write("plan.dwg", "v1");
  std::string printed = Program::Sha256(dwg);
  platform::WriteAllBytes(dwg, "QMDWG 1\n# changed\n");
  FixturePage page{.tag = TagBytes({dwg, "A", printed}), .notes = {"a1"}, .width = kA3Long, .height = kA4Long};
  WriteBinder(f.binder, {Doc("平面図", Pages(TellApart({page})))});
}

const Case kCases[] = {
    // The tag's size query while the angle is recorded: the page kept only {"rotate":90}.
    {"RotateTagSizeQuery", OneTurnedNote, Rotate, "XDW_GetPageUserAttribute(1,KORVEX_SRC):2:-5",
     "XDW_GetPageUserAttribute(p1)"},
    // The tag's bytes while the angle is recorded: the page kept its old angle.
    {"RotateTagRead", OneTurnedNote, Rotate, "XDW_GetPageUserAttribute(1,KORVEX_SRC):3:-5",
     "XDW_GetPageUserAttribute(p1)"},
    // The note's read in the snapshot: the page looked note-less and lost its note.
    {"RotateSnapshotNote", OneTurnedNote, Rotate, "XDW_GetAnnotationInformation(1,1):1:-5",
     "XDW_GetAnnotationInformation(p1)"},
    // The unturned page's read before the notes are carried: its notes twice.
    {"RotateCarryPage", TurnedAndUnturned, Rotate, "XDW_GetPageInformation(2):2:-5",
     "XDW_GetPageInformation(p2)"},
    // The old page number's mark: "1 / 2" stayed beside the new one.
    {"PageNumMark",
     [](Folder& f) { WriteBinder(f.binder, {Doc("平面図", {Page(kA4Short, kA4Long, Numbers("1 / 2")), Page(kA4Short, kA4Long)})}); },
     [](Folder& f) { return std::vector<std::string>{"pagenum", f.binder}; },
     "XDW_GetAnnotationUserAttribute(KORVEX_PGN):1:-5", "XDW_GetAnnotationUserAttribute(p1)"},
    // A numbered page's read: counted as a page without numbers and skipped.
    {"PgnAlignPage",
     [](Folder& f) {
       WriteBinder(f.binder, {Doc("平面図", {Page(kA4Short, kA4Long, Numbers("1 / 2")),
                                             Page(kA4Long, kA4Short, Numbers("2 / 2"))})});
     },
     [](Folder& f) { return std::vector<std::string>{"pgnalign", f.binder, "1"}; }, "XDW_GetPageInformation(2):1:-5",
     "XDW_GetPageInformation(p2)"},
    // The changed document's tag: it looked added by hand, "nothing to update".
    {"UpdateTag", ChangedDrawing,
     [](Folder& f) {
       return std::vector<std::string>{"update", f.binder, "--capture", ::testsupport::CaptureScript::Program()};
     },
     "XDW_GetPageUserAttribute(1,KORVEX_SRC):1:-5", "XDW_GetPageUserAttribute(p1)"},
    // The second document's tag in the binder view: left out as added by hand.
    {"PathModeViewTag", TwoDrawings,
     [](Folder& f) { return std::vector<std::string>{"pathmode", f.binder, "same", "1", "2"}; },
     "XDW_GetPageUserAttribute(2,KORVEX_SRC):1:-5", "XDW_GetPageUserAttribute(p2)"},
    // The second document's tag as it is rewritten: its page passed over.
    {"PathModeEditTag", TwoDrawings,
     [](Folder& f) { return std::vector<std::string>{"pathmode", f.binder, "same", "1", "2"}; },
     "XDW_GetPageUserAttribute(2,KORVEX_SRC):3:-5", "XDW_GetPageUserAttribute(p2)"},
};

class FailedReadOf : public ::testing::TestWithParam<Case> {
 protected:
  ~FailedReadOf() override { platform::SetEnv("QM_XDW_FAULTS", ""); }
};

TEST_P(FailedReadOf, StopsTheCommandWithTheBinderAsItWas) {
  const Case& c = GetParam();
  Folder folder;
  c.write(folder);
  const std::string before = platform::ReadAllBytes(folder.binder);
  const std::vector<std::string> args = c.args(folder);
  platform::SetEnv("QM_XDW_FAULTS", c.faults);
  Outcome run = RunMain(args);
  platform::SetEnv("QM_XDW_FAULTS", "");
  EXPECT_EQ(run.code, ExitCode::kFailed) << run.out;
  EXPECT_NE(run.out.find(std::string("エラー: ") + c.label + " 失敗 rc=-5 (0xFFFFFFFB)"), std::string::npos) << run.out;
  EXPECT_TRUE(platform::ReadAllBytes(folder.binder) == before) << "the binder changed";
}

INSTANTIATE_TEST_SUITE_P(WritingCommands, FailedReadOf, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace folioset
