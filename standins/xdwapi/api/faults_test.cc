#include <gtest/gtest.h>

#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"

#include <optional>
#include "standins/xdwapi/api/api_test_fixture.h"

namespace xdwapi::testing {
namespace {

class Faults : public ::testing::Test {
 protected:
  void TearDown() override { platform::SetEnv("QM_XDW_FAULTS", ""); }
  int Rotate(XdwDocument h) { return XDW_RotatePage(h, 1, 90, nullptr); }
  testsupport::TempFolder folder;
};

TEST_F(Faults, TheNthCallOfANamedFunctionFailsWithTheGivenCode) {
  std::string doc = WriteDoc(folder, "a.xdw", 1000, 2000);
  XdwDocument h = Open(doc, true);
  platform::SetEnv("QM_XDW_FAULTS", "XDW_RotatePage:2:-7;XDW_SaveDocument:1:-2147467259");
  EXPECT_EQ(Rotate(h), 0);
  EXPECT_EQ(Rotate(h), -7);
  EXPECT_EQ(PageInfo(h, 1).width, 2000);  // the failed call did nothing
  EXPECT_EQ(Rotate(h), 0);
  EXPECT_EQ(XDW_SaveDocument(h, nullptr), -2147467259);
  EXPECT_EQ(XDW_SaveDocument(h, nullptr), 0);
  platform::SetEnv("QM_XDW_FAULTS", "XDW_RotatePage:1:-9");  // a new value starts counting again
  EXPECT_EQ(Rotate(h), -9);
  XDW_CloseDocumentHandle(h, nullptr);
}

// Aimed by arguments, only calls with exactly those arguments count: reads of
// other attributes before and between leave the aim where it was.
TEST_F(Faults, AFaultAimedByArgumentsCountsOnlyThoseCalls) {
  std::string doc = WriteDoc(folder, "a.xdw", 1000, 2000);
  XdwDocument h = Open(doc, false);
  auto read = [&](const char* name) { return XDW_GetUserAttribute(h, name, nullptr, 0, nullptr); };
  platform::SetEnv("QM_XDW_FAULTS", "XDW_GetUserAttribute(B):2:-7;XDW_OpenDocumentHandleW(a.xdw):1:-9");
  EXPECT_GE(read("A"), 0);
  EXPECT_GE(read("B"), 0);
  EXPECT_GE(read("A"), 0);
  EXPECT_EQ(read("B"), -7);
  EXPECT_GE(read("B"), 0);
  EXPECT_EQ(TryOpen(doc, false), -9);  // a file is named by its file name alone
  XDW_CloseDocumentHandle(h, nullptr);
}

TEST_F(Faults, TheTraceNamesEachCallWithItsArguments) {
  std::string doc = WriteDoc(folder, "a.xdw", 1000, 2000);
  std::string trace = folder / "trace.txt";
  platform::SetEnv("QM_XDW_TRACE", trace);
  XdwDocument h = Open(doc, false);
  PageAttribute(h, 1, "KORVEX_SRC");
  XDW_CloseDocumentHandle(h, nullptr);
  platform::SetEnv("QM_XDW_TRACE", "");
  EXPECT_EQ(platform::ReadAllBytes(trace),
            "XDW_OpenDocumentHandleW(a.xdw)\nXDW_GetPageUserAttribute(1,KORVEX_SRC)\nXDW_CloseDocumentHandle()\n");
}

TEST_F(Faults, AfterDoesTheWorkThenFails) {
  std::string doc = WriteDoc(folder, "a.xdw", 1000, 2000);
  XdwDocument h = Open(doc, false);
  platform::SetEnv("QM_XDW_FAULTS", "XDW_ConvertPageToImageFileW:1:after:-5");
  XdwImageOption option{12, 100, 2};
  EXPECT_EQ(XDW_ConvertPageToImageFileW(h, 1, W(folder / "p.bmp").c_str(), &option), -5);
  EXPECT_TRUE(platform::FileExists(folder / "p.bmp"));
  XDW_CloseDocumentHandle(h, nullptr);
}

TEST_F(Faults, UnreadableEntriesInjectNothing) {
  std::string doc = WriteDoc(folder, "a.xdw", 1000, 2000);
  XdwDocument h = Open(doc, true);
  platform::SetEnv("QM_XDW_FAULTS",
                   "XDW_RotatePage:1:5;XDW_RotatePage:x:-1;XDW_RotatePage;:1:-1;XDW_RotatePage(1:1:-1;(1):1:-1");
  EXPECT_EQ(Rotate(h), 0);
  XDW_CloseDocumentHandle(h, nullptr);
}

// On Windows a death test runs again in a new process from the start; the
// child takes the parent's document from the environment instead of making
// its own, so that the parent can look at what the dying child left.
class FaultsDeathTest : public ::testing::Test {
 protected:
  std::string Document() {
    if (auto inherited = platform::GetEnv("QM_XDW_DEATH_DOC"); inherited && !inherited->empty()) return *inherited;
    folder_.emplace();
    std::string doc = WriteDoc(*folder_, "a.xdw", 1000, 2000);
    platform::SetEnv("QM_XDW_DEATH_DOC", doc);
    return doc;
  }
  void TearDown() override {
    platform::SetEnv("QM_XDW_DEATH_DOC", "");
    platform::SetEnv("QM_XDW_FAULTS", "");
  }
  static void EditAndSave(const std::string& doc, const char* fault) {
    platform::SetEnv("QM_XDW_FAULTS", fault);
    XdwOpenModeEx mode{12, 1, 0};
    XdwDocument h = nullptr;
    if (XDW_OpenDocumentHandleW(W(doc).c_str(), &h, &mode) < 0) std::exit(1);
    XDW_RotatePage(h, 1, 90, nullptr);
    XDW_SaveDocument(h, nullptr);
    std::exit(0);
  }
  std::optional<testsupport::TempFolder> folder_;
};

TEST_F(FaultsDeathTest, DieEndsTheProcessAtThatCall) {
  std::string doc = Document();
  std::string before = platform::ReadAllBytes(doc);
  EXPECT_EXIT(EditAndSave(doc, "XDW_SaveDocument:1:die"), ::testing::ExitedWithCode(99), "");
  EXPECT_EQ(platform::ReadAllBytes(doc), before);
}

TEST_F(FaultsDeathTest, ACrashMidwayThroughASaveLeavesTheOldFileWhole) {
  std::string doc = Document();
  std::string before = platform::ReadAllBytes(doc);
  EXPECT_EXIT(EditAndSave(doc, "XDW_SaveDocument:1:die-midway"), ::testing::ExitedWithCode(99), "");
  EXPECT_EQ(platform::ReadAllBytes(doc), before);
  EXPECT_GE(TryOpen(doc, true), 0);
  // The half-written temporary stays beside it.
  EXPECT_EQ(platform::ListDirectory(platform::ParentOf(doc)).size(), 2u);
}

}  // namespace
}  // namespace xdwapi::testing
