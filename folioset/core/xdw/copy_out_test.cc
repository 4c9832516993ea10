/*
 * Tests both copy paths on a fixture binder of two documents, with one and three pages. The
 * failure case sets QM_XDW_FAULTS so that the first XDW_GetDocumentFromBinderW call returns -5,
 * and sets QM_XDW_TRACE to record each call made.
 */
#include "folioset/core/xdw/copy_out.h"

#include <gtest/gtest.h>

#include "folioset/core/operation_error.h"
#include "folioset/testsupport/binder_fixture.h"
#include "platform/filesystem.h"
#include "platform/system.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

class CopyOutTest : public ::testing::Test {
 protected:
  // Both variables are cleared so that a fault or trace never outlives its test.
  void TearDown() override {
    platform::SetEnv("QM_XDW_FAULTS", "");
    platform::SetEnv("QM_XDW_TRACE", "");
  }
  testsupport::TempFolder folder;
  std::string binder = fixture::WriteBinder(
      folder / "book.xbd", {fixture::Doc("one", fixture::Pages(1)), fixture::Doc("two", fixture::Pages(3))});
};

TEST_F(CopyOutTest, WritesTheDocumentAtItsPosition) {
  const std::string out = folder / "two.xdw";
  Xdw::CopyDocumentOut(binder, 2, out);
  // Three pages tell position 2 apart from position 1, which has one.
  EXPECT_EQ(fixture::ReadDocument(out).pages.size(), 3u);
}

TEST_F(CopyOutTest, AFailedCopyNamesTheCallAndClosesTheBinder) {
  const std::string trace = folder / "calls.txt";
  platform::SetEnv("QM_XDW_TRACE", trace);
  platform::SetEnv("QM_XDW_FAULTS", "XDW_GetDocumentFromBinderW:1:-5");
  try {
    Xdw::CopyDocumentOut(binder, 1, folder / "one.xdw");
    ADD_FAILURE() << "no error";
  } catch (const OperationError& e) {
    EXPECT_STREQ(e.what(), "XDW_GetDocumentFromBinderW 失敗 rc=-5 (0xFFFFFFFB)");
  }
  platform::SetEnv("QM_XDW_TRACE", "");
  const std::string calls = platform::ReadAllBytes(trace);
  // The close right after the failed call shows that the read-only owner released the binder on
  // the error path.
  EXPECT_TRUE(calls.ends_with("XDW_GetDocumentFromBinderW(1)\nXDW_CloseDocumentHandle()\n")) << calls;
}

}  // namespace
}  // namespace folioset
