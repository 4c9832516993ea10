/*
 * Installs a hook that records each step as "name path" and can throw at, or cut short, one chosen
 * entry, then checks which steps each filesystem call passes, in order, and what a refused or cut
 * step leaves behind.
 */
#include "platform/file_steps.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "testsupport/temp_folder.h"

namespace platform {
namespace {

std::vector<std::string> g_seen;
std::string g_refused;  // "step path" that the hook fails
std::string g_cut;      // "copy path" that the hook cuts short

void Record(FileStep step, const std::string& path) {
  std::string entry = std::string(FileStepName(step)) + " " + path;
  g_seen.push_back(entry);
  // Thrown from the hook, so the step fails before it touches the disk.
  if (entry == g_refused) throw PlatformError(ErrorKind::Other, "refused by the test");
  if (entry == g_cut) CutThisCopyShort();
}

class FileSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen.clear();
    g_refused.clear();
    g_cut.clear();
    temp.Write("a", "alpha");
    SetFileStepHook(Record);
  }
  // Clears the hook so that later tests in the same program see every step pass.
  void TearDown() override { SetFileStepHook(nullptr); }
  std::vector<std::string> StepsOf(const std::function<void()>& action) {
    // Clears the record of earlier cases, so that each case is compared on its own.
    g_seen.clear();
    action();
    return g_seen;
  }

  testsupport::TempFolder temp;
  std::string a = temp / "a";
  std::string b = temp / "b";
};

// Each change passes the hook once, named by the file it changes; reads do not.
TEST_F(FileSteps, EveryChangePassesTheHookOnceAndReadsDoNot) {
  struct Case {
    const char* name;
    std::function<void()> action;
    std::vector<std::string> steps;
  };
  // Cases run in order and share the folder: the first copy makes b, the move takes b to c, and
  // the refusing move brings it back; a compound copy shows none of its inner create or writes.
  const std::vector<Case> cases = {
      {"copy", [&] { CopyFileOverwrite(a, b); }, {"copy " + b}},
      {"copy refusing", [&] { DeleteFile(b); CopyFileNoOverwrite(a, b); }, {"delete " + b, "copy " + b}},
      {"move", [&] { MoveReplace(b, temp / "c"); }, {"move " + temp / "c"}},
      {"move refusing", [&] { MoveNoOverwrite(temp / "c", b); }, {"move " + b}},
      {"delete", [&] { DeleteFile(b); }, {"delete " + b}},
      {"whole file", [&] { WriteAllBytes(b, "x"); }, {"create " + b, "write " + b}},
      {"open, write, cut",
       [&] {
         // OpenAlways on a missing b counts as a create; the write and the truncation each count
         // as a write, and DeleteAndClose as a delete.
         File f = File::Open(b, Access::ReadWrite, Share::Read, Disposition::OpenAlways, true);
         f.Write("yz");
         f.Seek(1);
         f.Truncate();
         f.DeleteAndClose();
       },
       {"create " + b, "write " + b, "write " + b, "delete " + b}},
      {"folders",
       [&] {
         CreateDirectories(temp / "d");
         RemoveDirectory(temp / "d");
       },
       {"create " + temp / "d", "delete " + temp / "d"}},
      {"reads", [&] { (void)ReadAllBytes(a); (void)FileSize(a); (void)ListDirectory(temp.Path()); }, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(StepsOf(c.action), c.steps) << c.name;
}

// A hook that throws fails the step before it changes anything.
TEST_F(FileSteps, AStepTheHookRefusesChangesNothing) {
  // Each refusal names its step's target: b for the move and the copy, a for the delete.
  g_refused = "move " + b;
  EXPECT_THROW(MoveReplace(a, b), PlatformError);
  EXPECT_TRUE(FileExists(a));
  EXPECT_FALSE(FileExists(b));
  g_refused = "copy " + b;
  EXPECT_THROW(CopyFileOverwrite(a, b), PlatformError);
  EXPECT_FALSE(FileExists(b));
  g_refused = "delete " + a;
  // Opened deletable so that DeleteAndClose can try; the refused delete makes it return false and
  // leaves a with its content.
  File held = File::Open(a, Access::ReadWrite, Share::Read, Disposition::OpenExisting, true);
  EXPECT_FALSE(held.DeleteAndClose());
  EXPECT_EQ(ReadAllBytes(a), "alpha");
}

// A copy the hook cuts short ends without an error after half the source,
// either way of copying; the next copy is whole again.
TEST_F(FileSteps, ACopyTheHookCutsShortKeepsHalfTheSource) {
  temp.Write("a", "0123456789");
  for (bool overwrite : {false, true}) {
    DeleteFile(b);
    // Set before each cut copy; after it is cleared, the next overwriting copy must come out
    // whole, which shows that the flag does not linger.
    g_cut = "copy " + b;
    EXPECT_NO_THROW(overwrite ? CopyFileOverwrite(a, b) : CopyFileNoOverwrite(a, b));
    EXPECT_EQ(ReadAllBytes(b), "01234") << overwrite;
    g_cut.clear();
    CopyFileOverwrite(a, b);
    EXPECT_EQ(ReadAllBytes(b), "0123456789") << overwrite;
  }
  EXPECT_EQ(ReadAllBytes(a), "0123456789");
}

}  // namespace
}  // namespace platform
