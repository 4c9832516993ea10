/*
 * Tests ImportLedger, the record of the files a run borrows. A run calls Begin to create a ledger
 * file in a folder and Record to append each borrowed path on its own line. It then calls Dispose
 * or DisposeKeeping to delete the ledger or cut it down. A later SweepLeftovers deletes the files
 * that ledgers no live run holds still list, deletes those ledgers, and reports to the console.
 * The fixture makes borrowed copies in a temp folder, writes leftover ledgers under
 * temp/Quillmate/imported, and captures what a sweep prints. TryGrab failing is how a ledger still
 * held by a run shows; the last test uses a helper process to hold one.
 */
#include "sheetgrab/import_ledger.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/console.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/process.h"
#include "testsupport/build_paths.h"
#include "testsupport/helper_process.h"
#include "testsupport/temp_folder.h"

namespace sheetgrab {
namespace {

using platform::Access, platform::Disposition, platform::Share;

// Reads a file that someone may hold for writing.
std::string ReadShared(const std::string& path) {
  // Share::ReadWrite lets the test read a ledger that Begin still holds open for writing; the loop
  // appends 512-byte chunks until Read returns 0.
  platform::File file = platform::File::Open(path, Access::Read, Share::ReadWrite, Disposition::OpenExisting);
  std::string bytes;
  char buffer[512];
  while (std::size_t got = file.Read(buffer, sizeof buffer)) bytes.append(buffer, got);
  return bytes;
}

class ImportLedgerTest : public ::testing::Test {
 protected:
  // Only a path: Leftover creates the folder, and NoFolderNoOutput checks that a sweep alone does
  // not.
  std::string Ledgers() const { return platform::CombinePath(temp_ / "Quillmate", "imported"); }
  // A copy in the CAD program's folder that a run borrowed.
  std::string Borrowed(const std::string& name) { return temp_.Write(name, "borrowed " + name); }
  // Writes a ledger as a killed run would leave it, making the folder first so the write cannot
  // fail on a missing directory.
  std::string Leftover(const std::string& name, const std::string& content) {
    platform::CreateDirectories(Ledgers());
    std::string path = platform::CombinePath(Ledgers(), name);
    platform::WriteAllBytes(path, content);
    return path;
  }
  // Captures everything SweepLeftovers prints, so tests can compare exact text and line counts.
  std::string Sweep() {
    platform::ConsoleCapture capture;
    ImportLedger::SweepLeftovers(Ledgers());
    return capture.Text();
  }

  testsupport::TempFolder temp_;
};

TEST_F(ImportLedgerTest, ALedgerListsEachRecordedPathOnALineAndGoesWhenDisposed) {
  auto ledger = ImportLedger::Begin(Ledgers());
  ASSERT_TRUE(ledger);
  EXPECT_EQ(platform::ParentOf(ledger->Path()), Ledgers());
  std::string name = platform::FileNameOf(ledger->Path());
  // 36 characters is 32 hex digits plus the 4 of ".txt".
  EXPECT_EQ(name.size(), 36u) << name;
  // The first character outside lower-case hex must be the dot at index 32, so the name is all hex
  // before it.
  EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), 32u) << name;
  EXPECT_EQ(name.substr(32), ".txt");
  EXPECT_EQ(ReadShared(ledger->Path()), "");

  // A path with spaces and non-ASCII characters must come back byte for byte.
  ledger->Record("C:\\CAD\\Plotters\\A3 図面.pc3");
  ledger->Record("C:\\CAD\\Plot Styles\\mono.ctb");
  EXPECT_EQ(ReadShared(ledger->Path()), "C:\\CAD\\Plotters\\A3 図面.pc3\nC:\\CAD\\Plot Styles\\mono.ctb\n");

  std::string path = ledger->Path();
  ledger->Dispose();
  EXPECT_FALSE(platform::Exists(path));
  // A second Dispose, and a Record after disposal, must neither fail nor bring the file back.
  ledger->Dispose();
  ledger->Record("C:\\after.pc3");  // nothing to write to any more
  EXPECT_FALSE(platform::Exists(path));
}

TEST_F(ImportLedgerTest, GoingOutOfScopeDisposes) {
  std::string path;
  {
    auto ledger = ImportLedger::Begin(Ledgers());
    ASSERT_TRUE(ledger);
    path = ledger->Path();
    // The file still exists after the move, so moving hands the ledger on without disposing it;
    // the removal comes when the objects are destroyed at the closing brace.
    ImportLedger moved = std::move(*ledger);
    EXPECT_TRUE(platform::FileExists(path));
  }
  EXPECT_FALSE(platform::Exists(path));
}

TEST_F(ImportLedgerTest, NoLedgerWhenItsFolderCannotBeMade) {
  // A plain file where the folder must go makes creating the directory fail; Begin then gives an
  // empty result and prints nothing.
  std::string blocker = temp_.Write("blocker", "a file where the folder should be");
  platform::ConsoleCapture capture;
  EXPECT_FALSE(ImportLedger::Begin(platform::CombinePath(blocker, "imported")));
  EXPECT_EQ(capture.Text(), "");
}

TEST_F(ImportLedgerTest, TheSweepDeletesWhatLeftoversListAndTheLeftovers) {
  std::string a = Borrowed("a.pc3"), b = Borrowed("b.ctb"), c = Borrowed("c.stb"), d = Borrowed("d.pc3");
  std::string kept = Borrowed("kept.pc3");
  // Mixed line ends in one ledger: blank and whitespace-only lines, b padded with spaces before a
  // CRLF, a path that does not exist, c ended by a bare CR, and a again with no line end. The
  // expected output has no line for gone.pc3 and a total of 4 with d, so lines are trimmed, blanks
  // skipped, missing files skipped silently and a repeat counted once.
  std::string first = Leftover("1.txt", a + "\n\n   \n  " + b + "  \r\n" + temp_ / "gone.pc3" + "\n" + c + "\r" + a);
  // An upper-case extension still makes a ledger, and the leading tab is trimmed from d's path.
  std::string second = Leftover("2.TXT", "\t" + d);  // no line feed after the last line
  std::string empty = Leftover("3.txt", "");
  // A ".log" file is not a ledger, so the file it lists must survive.
  std::string other = Leftover("notes.log", kept + "\n");

  std::string out = Sweep();
  for (const auto& file : {a, b, c, d}) EXPECT_FALSE(platform::Exists(file)) << file;
  EXPECT_TRUE(platform::FileExists(kept));
  for (const auto& ledger : {first, second, empty}) EXPECT_FALSE(platform::Exists(ledger)) << ledger;
  EXPECT_TRUE(platform::FileExists(other));
  // Listing order is the platform's: compare the lines as a set.
  for (const char* name : {"a.pc3", "b.ctb", "c.stb", "d.pc3"})
    EXPECT_NE(out.find(std::string("  前回の一時取り込みを削除: ") + name + "\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("gone.pc3"), std::string::npos) << out;
  // The summary line comes last and carries the count 4.
  EXPECT_EQ(out.substr(out.rfind("  （")), "  （前回の印刷が中断したため、借りていた 4 件を片付けました）\n");
  // Five line feeds are four removal lines plus the summary, so nothing else is printed.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 5) << out;
}

// With nothing to delete, the ledgers still go and no summary line is printed.
TEST_F(ImportLedgerTest, LeftoversThatListNothingStillGoSilently) {
  std::string empty = Leftover("a.txt", "");
  std::string stale = Leftover("b.txt", temp_ / "gone.pc3" + "\n");
  EXPECT_EQ(Sweep(), "");
  EXPECT_FALSE(platform::Exists(empty));
  EXPECT_FALSE(platform::Exists(stale));
}

// After the first ledger deletes a, the second ledger's copy of the same path adds neither a line
// nor a count.
TEST_F(ImportLedgerTest, TwoLeftoversListingOneFileCountItOnce) {
  std::string a = Borrowed("a.pc3");
  Leftover("1.txt", a + "\n");
  Leftover("2.txt", a + "\n");
  std::string out = Sweep();
  EXPECT_EQ(out,
            "  前回の一時取り込みを削除: a.pc3\n"
            "  （前回の印刷が中断したため、借りていた 1 件を片付けました）\n");
}

TEST_F(ImportLedgerTest, NoFolderNoOutput) {
  EXPECT_EQ(Sweep(), "");
  EXPECT_FALSE(platform::Exists(Ledgers()));
}

// While Begin's ledger is open, TryGrab fails and the sweep leaves the ledger and what it lists;
// Record working afterwards shows the sweep's attempt did not take the ledger from its writer.
TEST_F(ImportLedgerTest, TheLedgerOfALiveRunIsLeftAlone) {
  std::string a = Borrowed("a.pc3");
  auto live = ImportLedger::Begin(Ledgers());
  ASSERT_TRUE(live);
  live->Record(a);
  EXPECT_FALSE(ImportLedger::TryGrab(live->Path()));
  EXPECT_EQ(Sweep(), "");
  EXPECT_TRUE(platform::FileExists(a));
  EXPECT_TRUE(platform::FileExists(live->Path()));
  live->Record(a);  // still writable after the sweep's attempt
  EXPECT_EQ(ReadShared(live->Path()), a + "\n" + a + "\n");
}

// Only files directly in the folder whose extension is ".txt" in any case are found; c.txt.bak and
// a directory named d.txt are not. A missing folder gives an empty list rather than an error.
TEST_F(ImportLedgerTest, EnumerationFindsTextFilesDirectlyInTheFolder) {
  Leftover("a.txt", "");
  Leftover("B.Txt", "");
  Leftover("c.txt.bak", "");
  platform::CreateDirectories(platform::CombinePath(Ledgers(), "d.txt"));
  auto found = ImportLedger::SafeEnumerate(Ledgers());
  // The order is the platform's, so the list is sorted first; byte order puts "B.Txt" before
  // "a.txt".
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{platform::CombinePath(Ledgers(), "B.Txt"),
                                             platform::CombinePath(Ledgers(), "a.txt")}));
  EXPECT_EQ(ImportLedger::SafeEnumerate(temp_ / "missing"), std::vector<std::string>{});
}

// Each case blocks deleting busy.pc3 in a different way, by a handle that shares only reading or
// by the read-only flag, and returns the closure that undoes it.
TEST_F(ImportLedgerTest, AFileThatCannotBeDeletedIsReportedAndKeptInTheLedgerForTheNextSweep) {
  struct Case {
    const char* what;
    std::function<std::function<void()>(const std::string&)> block;  // gives the release
  } cases[] = {
      {"in use",
       [](const std::string& path) {
         // The handle sits in a shared_ptr so that the returned closure stays copyable, as
         // std::function needs, and keeps the file open until release.
         auto held = std::make_shared<platform::File>(
             platform::File::Open(path, Access::Read, Share::Read, Disposition::OpenExisting));
         return [held] { held->Close(); };
       }},
      {"read-only",
       [](const std::string& path) {
         platform::SetReadOnly(path, /*readOnly=*/true);
         return [path] { platform::SetReadOnly(path, /*readOnly=*/false); };
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string busy = Borrowed("busy.pc3"), a = Borrowed("a.pc3");
    std::string ledger = Leftover("1.txt", busy + "\n" + a + "\n");
    std::function<void()> release = c.block(busy);
    std::string out = Sweep();
    // rfind from position 0 tests for a prefix: the cannot-delete line for busy.pc3 must come
    // first.
    EXPECT_EQ(out.rfind("  前回の一時取り込みを削除できません busy.pc3: ", 0), 0u) << out;
    EXPECT_NE(out.find("\n  前回の一時取り込みを削除: a.pc3\n"
                       "  （前回の印刷が中断したため、借りていた 1 件を片付けました）\n"),
              std::string::npos)
        << out;
    EXPECT_TRUE(platform::FileExists(busy));
    // The ledger is rewritten to list only what could not be deleted, so the next sweep retries
    // just busy.pc3.
    EXPECT_EQ(platform::ReadAllBytes(ledger), busy + "\n");

    release();
    EXPECT_EQ(Sweep(),
              "  前回の一時取り込みを削除: busy.pc3\n"
              "  （前回の印刷が中断したため、借りていた 1 件を片付けました）\n");
    EXPECT_FALSE(platform::Exists(busy));
    EXPECT_FALSE(platform::Exists(ledger));
  }
}

// DisposeKeeping rewrites the ledger to list only the paths given and lets go of it; an empty list
// deletes it as Dispose does.
TEST_F(ImportLedgerTest, DisposingWithCopiesLeftKeepsTheLedgerListingOnlyThose) {
  std::string ledgerPath;
  {
    auto ledger = ImportLedger::Begin(Ledgers());
    ASSERT_TRUE(ledger);
    ledgerPath = ledger->Path();
    for (const char* name : {"a.pc3", "b.ctb", "c.stb"}) ledger->Record(temp_ / name);
    ledger->DisposeKeeping({temp_ / "b.ctb"});
    // TryGrab succeeding shows the ledger is no longer held open by this run.
    EXPECT_TRUE(ImportLedger::TryGrab(ledgerPath));  // no longer a live run's
  }
  EXPECT_EQ(platform::ReadAllBytes(ledgerPath), temp_ / "b.ctb" + "\n");

  auto ledger = ImportLedger::Begin(Ledgers());
  ASSERT_TRUE(ledger);
  ledger->Record(temp_ / "a.pc3");
  std::string path = ledger->Path();
  ledger->DisposeKeeping({});  // nothing left: it goes
  EXPECT_FALSE(platform::Exists(path));
}

// A run that is killed holds its ledger until it dies; the next sweep then
// removes what it borrowed.
TEST_F(ImportLedgerTest, TheSweepCleansUpAfterARunKilledHard) {
  // The ß checks that a non-ASCII path survives the trip through the helper process and the
  // ledger.
  std::string a = Borrowed("a.pc3"), b = Borrowed("b ß.ctb");
  std::string ready = temp_ / "ready";
  // The helper gets the ledger folder, a ready file and the two paths; it writes its ledger's path
  // into the ready file once it has recorded them.
  testsupport::HelperProcess holder(
      {testsupport::ExecutablePath(testsupport::TestsFolder(), "ledger_holder"), {Ledgers(), ready, a, b}});
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  // Polls for the ready file for up to two minutes in 50 ms waits, failing at once if the helper
  // exits first.
  while (!platform::FileExists(ready) && std::chrono::steady_clock::now() < deadline) {
    ASSERT_FALSE(holder->WaitForExit(std::chrono::milliseconds(50))) << "the holder ended early";
  }
  ASSERT_TRUE(platform::FileExists(ready)) << "the holder never got ready";
  std::string ledger = platform::ReadAllBytes(ready);

  // While the helper is alive, the sweep must touch nothing.
  EXPECT_EQ(Sweep(), "");
  EXPECT_TRUE(platform::FileExists(a));
  EXPECT_TRUE(platform::FileExists(b));
  EXPECT_TRUE(platform::FileExists(ledger));

  // Killing the process tree and waiting for exit lets go of the ledger, so the next sweep deletes
  // both files in the order listed, then the ledger.
  holder->KillTree();
  holder->WaitForExit();
  EXPECT_EQ(Sweep(),
            "  前回の一時取り込みを削除: a.pc3\n"
            "  前回の一時取り込みを削除: b ß.ctb\n"
            "  （前回の印刷が中断したため、借りていた 2 件を片付けました）\n");
  EXPECT_FALSE(platform::Exists(a));
  EXPECT_FALSE(platform::Exists(b));
  EXPECT_FALSE(platform::Exists(ledger));
}

}  // namespace
}  // namespace sheetgrab
