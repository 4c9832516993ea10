/*
 * Tests the watch-folder snapshot, the capture loop, CanOpen, DocumentsLeftBehind and
 * ReportSkipped against real files in temporary folders. Waits run on a simulated clock, so
 * time-outs and stable periods pass without real sleeping. Each test prints documents by writing
 * small files, then takes or builds a snapshot to decide which documents count as new. Console
 * output is captured and compared word for word.
 */
#include "sheetgrab/collection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <utility>

#include "platform/console.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "shared/wait_clock.h"
#include "testsupport/simulated_clock.h"
#include "testsupport/temp_folder.h"

namespace sheetgrab {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A drawing "A-101 平面図" printed into two watch folders.
class CollectionTest : public ::testing::Test {
 protected:
  // Only watchA_ is created here, and the snapshot passes over the null entry. A StableMs of zero
  // lets tests that do not check stability accept documents without waiting out a stable period.
  CollectionTest() {
    platform::CreateDirectories(watchA_);
    config_.WatchFolders = {watchA_, std::nullopt, watchB_};
    config_.CaptureTimeoutSec = 5;
    config_.StableMs = 0;
  }

  // The folder is created first, so printing into watchB_ makes that folder appear after a
  // snapshot was taken.
  std::string Print(const std::string& folder, const std::string& name, const std::string& bytes = "xdw") {
    platform::CreateDirectories(folder);
    std::string path = platform::CombinePath(folder, name);
    platform::WriteAllBytes(path, bytes);
    return path;
  }

  std::vector<std::string> Names(const std::vector<CapturedFile>& files) {
    std::vector<std::string> names;
    for (const CapturedFile& f : files) names.push_back(platform::FileNameOf(f.Path));
    return names;
  }

  // The snapshot is taken at the moment of the call, so everything printed before it counts as
  // already there and is never taken.
  std::vector<CapturedFile> Capture(int expected) {
    return Program::Capture(config_, Program::SnapshotWatchFolders(config_), expected, dwg_, skipped_, clock_);
  }

  testsupport::TempFolder temp_;
  std::string watchA_ = temp_ / "watchA";
  std::string watchB_ = temp_ / "watchB";  // made only by the tests that need it
  std::string dwg_ = platform::CombinePath(temp_ / "dwg", "A-101 平面図.dwg");
  Config config_;
  PathSet skipped_;
  testsupport::SimulatedClock clock_;
};

// The extension is matched without regard to case. A .txt file and a directory named like a
// document are left out. A folder listed twice gives one entry and the null entry gives none. A
// missing folder stays in the snapshot with an empty set.
TEST_F(CollectionTest, SnapshotListsXdwDocumentsOfEachFolderOnce) {
  Print(watchA_, "old.xdw");
  Print(watchA_, "OLD2.XDW");
  Print(watchA_, "note.txt");
  platform::CreateDirectories(platform::CombinePath(watchA_, "sub.xdw"));
  config_.WatchFolders = {watchA_, std::nullopt, temp_ / "missing", watchA_};
  WatchSnapshot snapshot = Program::SnapshotWatchFolders(config_);
  ASSERT_EQ(snapshot.size(), 2u);
  EXPECT_EQ(snapshot[0].Folder, watchA_);
  EXPECT_EQ(snapshot[0].Documents,
            (PathSet{platform::CombinePath(watchA_, "old.xdw"), platform::CombinePath(watchA_, "OLD2.XDW")}));
  EXPECT_EQ(snapshot[1], (WatchedFolder{temp_ / "missing", {}}));
}

// -1 predates the snapshot and is excluded. watchB_ was missing at snapshot time, yet it is still
// searched. The lower-case "a-" and ".XDW" still match. The .pdf is neither taken nor skipped, and
// the result is sorted by number across folders.
TEST_F(CollectionTest, TakesNewStableDocumentsInNumberOrder) {
  Print(watchA_, "A-101 平面図-1.xdw");  // already there: not this run's
  WatchSnapshot snapshot = Program::SnapshotWatchFolders(config_);
  Print(watchA_, "A-101 平面図-3.xdw");
  Print(watchB_, "a-101 平面図-2.XDW");  // a folder that appeared after the snapshot
  Print(watchA_, "A-101 平面図-4.pdf");
  platform::ConsoleCapture console;
  auto files = Program::Capture(config_, snapshot, 2, dwg_, skipped_, clock_);
  EXPECT_THAT(Names(files), ElementsAre("a-101 平面図-2.XDW", "A-101 平面図-3.xdw"));
  EXPECT_EQ(console.Text(), "");
  EXPECT_THAT(skipped_, IsEmpty());
}

// Only two are expected, yet all three documents accepted in the same pass come back: the
// unnumbered one first, then -2 and -3.
TEST_F(CollectionTest, KeepsEveryDocumentAcceptedInTheLastPass) {
  for (const char* name : {"A-101 平面図.xdw", "A-101 平面図-2.xdw", "A-101 平面図-3.xdw"}) Print(watchA_, name);
  // The snapshot is taken first, so all three count as new.
  config_.WatchFolders = {watchA_};
  WatchSnapshot empty{{watchA_, {}}};
  auto files = Program::Capture(config_, empty, 2, dwg_, skipped_, clock_);
  EXPECT_THAT(Names(files), ElementsAre("A-101 平面図.xdw", "A-101 平面図-2.xdw", "A-101 平面図-3.xdw"));
}

// With no time at all the folders are never listed, so even the foreign Other.xdw stays out of
// skipped and no progress line is printed.
TEST_F(CollectionTest, ATimeOutOfZeroEndsBeforeTheFirstPass) {
  config_.CaptureTimeoutSec = 0;
  WatchSnapshot empty{{watchA_, {}}};
  Print(watchA_, "A-101 平面図.xdw");
  Print(watchA_, "Other.xdw");
  platform::ConsoleCapture console;
  EXPECT_THAT(Program::Capture(config_, empty, 1, dwg_, skipped_, clock_), IsEmpty());
  EXPECT_THAT(skipped_, IsEmpty());  // not even looked at
  EXPECT_EQ(console.Text(), "");
}

// The empty document is never accepted, and the one held open for writing fails CanOpen, so
// nothing is taken. Once the handle closes, a capture expecting one takes -2 alone.
TEST_F(CollectionTest, NeverTakesAnEmptyDocumentOrOneThePrinterStillHolds) {
  config_.CaptureTimeoutSec = 1;
  WatchSnapshot empty{{watchA_, {}}};
  Print(watchA_, "A-101 平面図.xdw", "");
  std::string held = Print(watchA_, "A-101 平面図-2.xdw");
  platform::File printer =
      platform::File::Open(held, platform::Access::Write, platform::Share::Read, platform::Disposition::OpenExisting);
  EXPECT_FALSE(Program::CanOpen(held));
  EXPECT_THAT(Program::Capture(config_, empty, 2, dwg_, skipped_, clock_), IsEmpty());
  printer.Close();
  EXPECT_TRUE(Program::CanOpen(held));
  EXPECT_THAT(Names(Program::Capture(config_, empty, 1, dwg_, skipped_, clock_)), ElementsAre("A-101 平面図-2.xdw"));
}

TEST_F(CollectionTest, CanOpenWhileOthersOnlyRead) {
  std::string path = Print(watchA_, "x.xdw");
  platform::File reader =
      platform::File::Open(path, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting);
  EXPECT_TRUE(Program::CanOpen(path));
  EXPECT_FALSE(Program::CanOpen(temp_ / "none.xdw"));
}

// The document lacks the drawing's leading "A-" but is still taken, with exactly one warning line
// saying it matched only that shorter name.
TEST_F(CollectionTest, SecondCandidateIsTakenAfterOneWarning) {
  WatchSnapshot empty{{watchA_, {}}};
  Print(watchA_, "101 平面図.xdw");
  platform::ConsoleCapture console;
  auto files = Program::Capture(config_, empty, 1, dwg_, skipped_, clock_);
  EXPECT_THAT(Names(files), ElementsAre("101 平面図.xdw"));
  EXPECT_EQ(console.Text(),
            "  ⚠ 「101 平面図」で一致したため取り込みます: 101 平面図.xdw"
            "（図面名と完全には一致していません。身に覚えのない文書ならご確認ください）\n");
}

// Neither foreign document is taken, both land in skipped and both stay in the folder. Each is
// announced once, though the wait polls until the time-out.
TEST_F(CollectionTest, ForeignDocumentsAreAnnouncedOnceAndLeftAlone) {
  config_.CaptureTimeoutSec = 1;
  WatchSnapshot empty{{watchA_, {}}};
  std::string b = Print(watchA_, "B-7.xdw");
  std::string a = Print(watchA_, "a-3.xdw");
  platform::ConsoleCapture console;
  EXPECT_THAT(Program::Capture(config_, empty, 1, dwg_, skipped_, clock_), IsEmpty());
  EXPECT_EQ(skipped_, (PathSet{a, b}));
  EXPECT_EQ(platform::ListDirectory(watchA_).size(), 2u);
  std::string text = console.Text();
  for (const char* name : {"a-3.xdw", "B-7.xdw"}) {
    std::string line = std::string("  新しい .xdw を見つけましたが図面名と一致しません（保留）: ") + name + "\n";
    ASSERT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(text.find(line), text.rfind(line)) << "announced twice";
  }
}

// Only file names are printed, in the set's order: the two watchA_ documents, y before Z whatever
// their case, then watchB_'s.
TEST_F(CollectionTest, ReportSkippedSumsUpByPathAndEmptiesTheSet) {
  PathSet skipped{platform::CombinePath(watchB_, "b.xdw"), platform::CombinePath(watchA_, "Z.xdw"),
                  platform::CombinePath(watchA_, "y.xdw")};
  platform::ConsoleCapture console;
  Program::ReportSkipped(skipped);
  EXPECT_EQ(console.Text(),
            "  見送り: 図面名と一致しない .xdw が 3 件ありました（触っていません）\n"
            "    y.xdw\n"
            "    Z.xdw\n"
            "    b.xdw\n");
  EXPECT_THAT(skipped, IsEmpty());
  platform::ConsoleCapture again;
  Program::ReportSkipped(skipped);
  EXPECT_EQ(again.Text(), "");
}

// (2) was printed first, but (1) carries the earlier write time, so write time decides the order
// and a note about it is printed.
TEST_F(CollectionTest, UnnumberedNamesFollowWriteTimeThenArrival) {
  WatchSnapshot empty{{watchA_, {}}};
  std::string late = Print(watchA_, "A-101 平面図 (2).xdw");
  std::string early = Print(watchA_, "A-101 平面図 (1).xdw");
  platform::SetLastWriteTimeUtc(late, text::FromCivil({2024, 5, 1, 10, 0, 0}));
  platform::SetLastWriteTimeUtc(early, text::FromCivil({2024, 5, 1, 9, 0, 0}));
  platform::ConsoleCapture console;
  auto files = Program::Capture(config_, empty, 2, dwg_, skipped_, clock_);
  EXPECT_THAT(Names(files), ElementsAre("A-101 平面図 (1).xdw", "A-101 平面図 (2).xdw"));
  EXPECT_THAT(console.Text(), HasSubstr("更新時刻順で対応付けます"));

  // Equal times: the order in which they were accepted.
  WatchSnapshot again = Program::SnapshotWatchFolders(config_);
  std::string x = Print(watchA_, "A-101 平面図 x.xdw");
  std::string y = Print(watchA_, "A-101 平面図 y.xdw");
  for (const std::string& p : {x, y}) platform::SetLastWriteTimeUtc(p, text::FromCivil({2024, 5, 1, 9, 0, 0}));
  files = Program::Capture(config_, again, 2, dwg_, skipped_, clock_);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].LastWriteUtc, files[1].LastWriteUtc);
  EXPECT_LT(files[0].Arrival, files[1].Arrival);
}

// No watch folder exists, so nothing is ever found. The 16-second limit gives one progress line,
// and the wait ends less than a second after the limit.
TEST_F(CollectionTest, WithNothingToWatchTheWaitRunsOutWithItsProgressLine) {
  config_.WatchFolders = {temp_ / "never"};
  config_.CaptureTimeoutSec = 16;
  platform::ConsoleCapture console;
  EXPECT_THAT(Capture(1), IsEmpty());
  // The seconds shown are whenever the first pass after 15 s ran.
  EXPECT_EQ(console.Text(), "  回収待ち: 0/1（15 秒経過 / 最長 16 秒）\n");
  EXPECT_GE(clock_.Elapsed(), std::chrono::seconds(16));
  EXPECT_LT(clock_.Elapsed(), std::chrono::seconds(17));
}

// A fresh folder and clock per case start the times at zero. A 45-second limit shows lines at 15
// and 30 seconds but none at 45, and the count shows documents already taken.
TEST_F(CollectionTest, TheProgressLineRepeatsEveryFifteenSecondsWithTheCountTaken) {
  config_.CaptureTimeoutSec = 45;
  struct Case {
    const char* what;
    std::vector<std::string> printed;  // into the watched folder before the wait
    std::string lines;
  } cases[] = {
      {"nothing arrives", {},
       "  回収待ち: 0/2（15 秒経過 / 最長 45 秒）\n"
       "  回収待ち: 0/2（30 秒経過 / 最長 45 秒）\n"},
      {"one of two is taken at once", {"A-101 平面図.xdw"},
       "  回収待ち: 1/2（15 秒経過 / 最長 45 秒）\n"
       "  回収待ち: 1/2（30 秒経過 / 最長 45 秒）\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempFolder fresh;
    const std::string watch = fresh / "watch";
    platform::CreateDirectories(watch);
    config_.WatchFolders = {watch};
    WatchSnapshot snapshot = Program::SnapshotWatchFolders(config_);
    for (const std::string& name : c.printed) Print(watch, name);
    testsupport::SimulatedClock clock;
    platform::ConsoleCapture console;
    EXPECT_EQ(Program::Capture(config_, snapshot, 2, dwg_, skipped_, clock).size(), c.printed.size());
    EXPECT_EQ(console.Text(), c.lines);
  }
}

// With StableMs 2000 the document is accepted only after holding its size for two seconds. Capture
// then watches two seconds more, so four to five simulated seconds pass.
TEST_F(CollectionTest, ADocumentIsTakenOnlyAfterItsSizeHeldForTheStablePeriod) {
  config_.StableMs = 2000;
  WatchSnapshot empty{{watchA_, {}}};
  std::string first = Print(watchA_, "A-101 平面図.xdw");
  EXPECT_THAT(Names(Program::Capture(config_, empty, 1, dwg_, skipped_, clock_)), ElementsAre("A-101 平面図.xdw"));
  // Taken after the stable period, then watched for one stable period more.
  EXPECT_GE(clock_.Elapsed(), std::chrono::milliseconds(2000 + 2000));
  EXPECT_LT(clock_.Elapsed(), std::chrono::milliseconds(2000 + 2000) + std::chrono::seconds(1));

  // A stable period longer than the time-out takes nothing.
  config_.CaptureTimeoutSec = 1;
  Print(watchA_, "A-101 平面図-2.xdw");
  // first is in the snapshot, so only -2 is new, and its two-second stable period cannot end
  // within the one-second limit.
  WatchSnapshot known{{watchA_, {first}}};
  EXPECT_THAT(Program::Capture(config_, known, 1, dwg_, skipped_, clock_), IsEmpty());
}

// Simulated time in which the printer writes one more document once `at` has
// passed: a layout that printed two sheets.
class LatePrinter final : public shared::WaitClock {
 public:
  LatePrinter(Clock::duration at, std::function<void()> print) : at_(at), print_(std::move(print)) {}
  Clock::time_point Now() override { return now_; }
  // Time moves only when Capture sleeps, counted from a zero time point, so `at` is the total time
  // slept.
  void Sleep(Clock::duration duration) override {
    now_ += duration;
    // std::exchange empties print_ before calling it, so the document is printed once, however
    // often Sleep runs afterwards.
    if (print_ && now_ - Clock::time_point() >= at_) std::exchange(print_, nullptr)();
  }

 private:
  Clock::time_point now_{};
  Clock::duration at_;
  std::function<void()> print_;
};

// At 1 s the second document holds its size until 3 s, inside the extra watch, so both are taken.
// At 3 s it is still settling when the watch ends near 4.1 s, so it is left behind. At 5 s no
// Sleep reaches that time, so it is never printed.
TEST_F(CollectionTest, AfterTheCountTheFoldersAreWatchedForOneStablePeriodMore) {
  config_.StableMs = 2000;
  using std::chrono::milliseconds;
  struct Case {
    milliseconds at;  // the first document is taken after 2.1 s, the watch ends 2 s later
    std::vector<std::string> taken;
    std::vector<std::string> left;
  } cases[] = {
      {milliseconds(1000), {"A-101 平面図.xdw", "A-101 平面図-2.xdw"}, {}},  // stable within the watch
      {milliseconds(3000), {"A-101 平面図.xdw"}, {"A-101 平面図-2.xdw"}},  // still new when it ends
      {milliseconds(5000), {"A-101 平面図.xdw"}, {}},                       // after it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.count());
    testsupport::TempFolder fresh;
    const std::string watch = fresh / "watch";
    std::string old = Print(watch, "A-101 平面図-9.xdw");
    config_.WatchFolders = {watch};
    WatchSnapshot snapshot = Program::SnapshotWatchFolders(config_);
    Print(watch, "A-101 平面図.xdw");
    Print(watch, "B-7.xdw");  // another drawing's
    LatePrinter clock(c.at, [&] { Print(watch, "A-101 平面図-2.xdw"); });
    platform::ConsoleCapture console;
    auto taken = Program::Capture(config_, snapshot, 1, dwg_, skipped_, clock);
    EXPECT_EQ(Names(taken), c.taken);
    std::vector<std::string> left;
    for (const std::string& path : Program::DocumentsLeftBehind(snapshot, taken, dwg_))
      left.push_back(platform::FileNameOf(path));
    EXPECT_EQ(left, c.left);
    // Capture ends within 300 ms of the 4.1 s mark whatever the late document does, so the extra
    // watch is not lengthened for it.
    EXPECT_LT(clock.Now() - shared::WaitClock::Clock::time_point(), milliseconds(2100 + 2000 + 300));
    skipped_.clear();
  }
}

// A trailing separator, a doubled one, a trailing "." and an upper-case spelling all name watchA_,
// and the spelling listed first is the one kept.
TEST_F(CollectionTest, OneFolderInTwoSpellingsIsWatchedOnce) {
  const std::string sep(1, platform::kPathSeparator);
  std::string upper = watchA_;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char ch) { return char(std::toupper(ch)); });
  for (const std::string& other : {watchA_ + sep, watchA_ + sep + sep, watchA_ + sep + ".", upper + sep}) {
    SCOPED_TRACE(other);
    config_.WatchFolders = {watchA_, other};
    WatchSnapshot snapshot = Program::SnapshotWatchFolders(config_);
    ASSERT_EQ(snapshot.size(), 1u);
    EXPECT_EQ(snapshot[0].Folder, watchA_);
  }
  // Different folders stay apart, even when one name begins the other.
  config_.WatchFolders = {watchA_, watchA_ + "2", temp_ / "watcha" + sep + "sub"};
  EXPECT_EQ(Program::SnapshotWatchFolders(config_).size(), 3u);
}

}  // namespace
}  // namespace sheetgrab
