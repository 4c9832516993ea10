/*
 * Checks the lenient finder on a written binder: which notes count as marked and of which kind,
 * their order, pages that are empty or out of range, and injected DocuWorks failures that are
 * passed over instead of raised.
 */
#include "folioset/commands/common/pgn_annotations.h"

#include <gtest/gtest.h>

#include "folioset/testsupport/binder_fixture.h"
#include "folioset/core/xdw/document.h"
#include "platform/system.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

using namespace fixture;

class PgnAnnotationsTest : public ::testing::Test {
 protected:
  // Clearing the fault variable keeps an injected failure from reaching the next test.
  void TearDown() override { platform::SetEnv("QM_XDW_FAULTS", ""); }
  testsupport::TempFolder folder;
};

TEST_F(PgnAnnotationsTest, FindsMarkedNotesInOrderWithTheirKind) {
  // Of document two's six notes, the plain memo and the one with an empty mark are left out; the
  // four with at least one byte are kept.
  std::string binder = WriteBinder(
      folder / "b.xbd",
      {Doc("一", {Page(kA4Short, kA4Long)}),
       Doc("二", {Page(kA4Short, kA4Long, {Note(10, 10, "memo"), Note(100, 200, "3 / 9", std::string("\x01")),
                                           Note(300, 400, "9", std::string("\x02")),
                                           Note(500, 600, "x", std::string("\x02\x01")),
                                           Note(700, 800, "y", std::string("\x07")), Note(900, 950, "z", "")})})});
  Xdw::Document handle = Xdw::Document::Open(binder, false);
  EXPECT_TRUE(Program::FindPgnAnnotations(handle.Get(), 1).empty());
  std::vector<Program::PgnAnnotation> found = Program::FindPgnAnnotations(handle.Get(), 2);
  // Kinds follow the first byte: 1 and 7 give 1, while 2 and 2-then-1 give 2.
  struct Expected {
    int kind, x, y;
  } expected[] = {{1, 100, 200}, {2, 300, 400}, {2, 500, 600}, {1, 700, 800}};
  ASSERT_EQ(found.size(), std::size(expected));
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].Kind, expected[i].kind) << i;
    EXPECT_EQ(found[i].Info.X, expected[i].x) << i;
    EXPECT_EQ(found[i].Info.Y, expected[i].y) << i;
    EXPECT_TRUE(commands::HasPgnMark(found[i].Info.Handle, "mark"));
  }
  // Page 3 does not exist and page 0 is below the 1-based range; both read as nothing, not as an
  // error.
  EXPECT_TRUE(Program::FindPgnAnnotations(handle.Get(), 3).empty());
  EXPECT_TRUE(Program::FindPgnAnnotations(handle.Get(), 0).empty());
}

TEST_F(PgnAnnotationsTest, UnreadableInformationOrValueIsNotAnError) {
  std::string binder = WriteBinder(
      folder / "b.xbd", {Doc("一", {Page(kA4Short, kA4Long, {Note(1, 1, "1", std::string("\x01")),
                                                             Note(2, 2, "2", std::string("\x02")),
                                                             Note(3, 3, "3", std::string("\x02"))})})});
  Xdw::Document handle = Xdw::Document::Open(binder, false);
  // The first note's information fails; the second note's value read fails
  // after its size was given, which leaves it a page number of kind 1.
  platform::SetEnv("QM_XDW_FAULTS", "XDW_GetAnnotationInformation:1:-5;XDW_GetAnnotationUserAttribute:2:-5");
  // Note 1 drops out; note 2 keeps its size but loses its value, so it becomes kind 1 in place of
  // its byte 2; note 3 is read in full.
  std::vector<Program::PgnAnnotation> found = Program::FindPgnAnnotations(handle.Get(), 1);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].Info.X, 2);
  EXPECT_EQ(found[0].Kind, 1);
  EXPECT_EQ(found[1].Info.X, 3);
  EXPECT_EQ(found[1].Kind, 2);

  platform::SetEnv("QM_XDW_FAULTS", "XDW_GetPageInformation:1:-5");
  // A failed page read leaves nothing to walk, so the finder returns an empty list.
  EXPECT_TRUE(Program::FindPgnAnnotations(handle.Get(), 1).empty());
}

}  // namespace
}  // namespace folioset
