#include "platform/process.h"
#include "testsupport/utf16le.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/process_common.h"
#include "testsupport/build_paths.h"
#include "testsupport/helper_process.h"
#include "testsupport/temp_folder.h"

namespace platform {
namespace {

using std::chrono::milliseconds;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Long enough never to cut a correct run short; only a hang reaches it.
constexpr milliseconds kHangGuard{60000};

std::string TestProgram(const std::string& name) {
  return testsupport::ExecutablePath(testsupport::TestsFolder(), name);
}

std::string Hex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::string FromHex(const std::string& hex) {
  if (hex == "-") return "";
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

std::string Le(std::u16string_view units) { return testsupport::Utf16LeBytes(units); }

// The lines a child writes, as they arrive on the reader thread.
class Lines {
 public:
  std::function<void(std::string)> Sink() {
    return [this](std::string line) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (closed_) ADD_FAILURE() << "line handed on after the reader was stopped: " << line;
      lines_.push_back(std::move(line));
      arrived_.notify_all();
    };
  }
  bool WaitFor(const std::string& line) {
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, kHangGuard, [&] {
      return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
    });
  }
  // From now on no line may arrive.
  void Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
  }
  std::vector<std::string> Get() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> lines_;
  bool closed_ = false;
};

// Runs a test program with captured output to its end.
struct ChildRun {
  int exitCode;
  std::vector<std::string> lines;
};
ChildRun RunCaptured(const std::string& name, const std::vector<std::string>& arguments) {
  Lines lines;
  Process child = Process::Start({TestProgram(name), arguments, true});
  child.ReadUtf16Lines(lines.Sink());
  ChildRun run{child.WaitForExit(), {}};
  EXPECT_TRUE(child.WaitForOutputEnd(kHangGuard));
  run.lines = lines.Get();
  return run;
}

const std::vector<std::string> kTrickyArguments = {
    "plain", "two words", "", " ", "\"", "\"\"", "a\"b", "\\\"", "a\\\"b", "a\\\\\"b", "trailing\\",
    "trailing\\\\", "C:\\Program Files\\x\\", "\\\\server\\share\\", "\\", "a b\\", "tab\there", "\t",
    "line\nbreak", "配置1", "図面 A.dwg", "a|b", "&", "%PATH%", "^", "<in >out", "'single'", "*.dwg", "-x",
};

TEST(Process, ArgumentsArriveUnchanged) {
  ChildRun run = RunCaptured("print_args", kTrickyArguments);
  EXPECT_EQ(run.exitCode, 0);
  std::vector<std::string> received, crt;
  bool inCrt = false;
  for (const std::string& line : run.lines) {
    if (line == "crt") {
      inCrt = true;
      continue;
    }
    (inCrt ? crt : received).push_back(FromHex(line));
  }
  EXPECT_THAT(received, ElementsAreArray(kTrickyArguments));
#ifdef _WIN32
  EXPECT_TRUE(inCrt) << "the C runtime's list is missing";
  EXPECT_THAT(crt, ElementsAreArray(kTrickyArguments)) << "as the C runtime reads them";
#endif
}

// Installed programs live under folders with spaces and names outside the code page.
TEST(Process, ProgramPathWithSpacesAndJapanese) {
  testsupport::TempFolder folder;
  std::string dir = CombinePath(folder.Path(), "Program Files 図面");
  CreateDirectories(dir);
  std::string program = testsupport::ExecutablePath(dir, "出力 tool");
  CopyFileNoOverwrite(TestProgram("chunk_writer"), program);
  Lines lines;
  Process child = Process::Start({program, {"--exit", "6", Hex(Le(u"ok\n"))}, true});
  child.ReadUtf16Lines(lines.Sink());
  EXPECT_EQ(child.WaitForExit(), 6);
  EXPECT_TRUE(child.WaitForOutputEnd(kHangGuard));
  EXPECT_THAT(lines.Get(), ElementsAre("ok"));
}

TEST(Process, NoArgumentsMeansNone) {
  EXPECT_THAT(RunCaptured("print_args", {}).lines, ::testing::AnyOf(ElementsAre(), ElementsAre("crt")));
}

struct QuoteCase {
  std::string argument;
  std::string quoted;
};

class QuoteWindowsArgumentTable : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteWindowsArgumentTable, Quotes) {
  EXPECT_EQ(QuoteWindowsArgument(GetParam().argument), GetParam().quoted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuoteWindowsArgumentTable,
    ::testing::Values(QuoteCase{"plain", "plain"}, QuoteCase{"", "\"\""}, QuoteCase{"two words", "\"two words\""},
                      QuoteCase{"tab\tx", "\"tab\tx\""}, QuoteCase{"line\nx", "\"line\nx\""},
                      QuoteCase{"a\"b", "\"a\\\"b\""}, QuoteCase{"\"", "\"\\\"\""},
                      // backslashes stay single unless a quote follows them
                      QuoteCase{"C:\\dir\\", "C:\\dir\\"}, QuoteCase{"\\\\server\\share", "\\\\server\\share"},
                      QuoteCase{"C:\\my dir\\", "\"C:\\my dir\\\\\""}, QuoteCase{"a\\\"b", "\"a\\\\\\\"b\""},
                      QuoteCase{"a \\b", "\"a \\b\""},
                      // no shell reads the line, so its characters need nothing
                      QuoteCase{"a|b", "a|b"}, QuoteCase{"&", "&"}, QuoteCase{"%PATH%", "%PATH%"},
                      QuoteCase{"配置1", "配置1"}));

TEST(Process, RefusesAnArgumentHoldingNul) {
  EXPECT_THROW(Process::Start({TestProgram("print_args"), {std::string("a\0b", 3)}, true}), PlatformError);
}

struct LimitCase {
  milliseconds limit;
  std::uint32_t ms;
};

class WaitLimitTable : public ::testing::TestWithParam<LimitCase> {};

TEST_P(WaitLimitTable, Clamps) { EXPECT_EQ(WaitLimitMs(GetParam().limit), GetParam().ms); }

INSTANTIATE_TEST_SUITE_P(Cases, WaitLimitTable,
                         ::testing::Values(LimitCase{milliseconds::min(), 0}, LimitCase{milliseconds(-1), 0},
                                           LimitCase{milliseconds(0), 0}, LimitCase{milliseconds(1), 1},
                                           LimitCase{milliseconds(0xFFFFFFFE), 0xFFFFFFFE},
                                           LimitCase{milliseconds(0xFFFFFFFF), kNoWaitLimit},
                                           LimitCase{milliseconds(0x100000000), kNoWaitLimit},
                                           LimitCase{milliseconds::max(), kNoWaitLimit}));

TEST(Process, LinesCutAcrossWritesArriveWhole) {
  const std::string emoji = Le(u"\xD83D\xDE00");
  const std::string b = Le(u"b");
  ChildRun run = RunCaptured("chunk_writer", {Hex(Le(u"first\r")), Hex(Le(u"\n") + b.substr(0, 1)),
                                         Hex(b.substr(1) + emoji.substr(0, 3)), Hex(emoji.substr(3) + Le(u"\r\n")),
                                         Hex(Le(u"\n配置\r")), Hex(Le(u"last"))});
  EXPECT_THAT(run.lines, ElementsAre("first", "b\xF0\x9F\x98\x80", "", "配置", "last"));
}

TEST(Process, ExitCodesPassThrough) {
  for (int code : {0, 7, 255}) {
    EXPECT_EQ(RunCaptured("chunk_writer", {"--exit", std::to_string(code)}).exitCode, code);
  }
}

TEST(Process, MissingProgramIsNotFound) {
  try {
    Process::Start({TestProgram("no_such_program"), {}, true});
    FAIL() << "started";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.Kind(), ErrorKind::NotFound) << e.what();
  }
}

TEST(Process, LimitsAtOrBelowZeroOnlyPoll) {
  testsupport::HelperProcess owner({TestProgram("chunk_writer"), {"--sleep-ms", "60000"}});
  Process& child = *owner;
  EXPECT_EQ(child.WaitForExit(milliseconds(0)), std::nullopt);
  EXPECT_EQ(child.WaitForExit(milliseconds(-1)), std::nullopt);
  EXPECT_EQ(child.WaitForExit(milliseconds::min()), std::nullopt);
  child.KillTree();
  EXPECT_NE(child.WaitForExit(kHangGuard), std::nullopt);
}

// A limit beyond 32-bit milliseconds must not wrap into a short wait.
TEST(Process, HugeLimitsWaitForTheEnd) {
  for (milliseconds limit : {milliseconds(0x100000000 + 5), milliseconds::max()}) {
    Process child = Process::Start({TestProgram("chunk_writer"), {"--sleep-ms", "300", "--exit", "4"}, true});
    child.ReadUtf16Lines([](std::string) {});
    EXPECT_EQ(child.WaitForExit(limit), 4);
    EXPECT_TRUE(child.WaitForOutputEnd(limit));
  }
}

TEST(Process, InheritedOutputReachesTheParentsStream) {
  ChildRun run = RunCaptured("starter", {"relay", TestProgram("chunk_writer"), "--exit", "5", Hex(Le(u"relayed\r\n"))});
  EXPECT_EQ(run.exitCode, 5);
  EXPECT_THAT(run.lines, ElementsAre("relayed"));
}

// Without the caller's streams a child holds none of them: the captured
// stream ends with the starter although its grandchild still runs.
TEST(Process, AChildWithoutTheCallersStreamsHoldsNoneOfThem) {
  Lines lines;
  testsupport::HelperProcess owner({TestProgram("starter"), {"quiet"}, true});
  owner->ReadUtf16Lines(lines.Sink());
  EXPECT_EQ(owner->WaitForExit(kHangGuard), 0);
  EXPECT_TRUE(owner->WaitForOutputEnd(kHangGuard));
  EXPECT_THAT(lines.Get(), ElementsAre("started"));
}

TEST(Process, KillTreeEndsTheGrandchildHoldingTheStream) {
  Lines lines;
  testsupport::HelperProcess owner({TestProgram("starter"), {"held"}, true});
  Process& child = *owner;
  child.ReadUtf16Lines(lines.Sink());
  ASSERT_TRUE(lines.WaitFor("grandchild ready"));
  EXPECT_EQ(child.WaitForExit(milliseconds(50)), std::nullopt);
  child.KillTree();
  EXPECT_NE(child.WaitForExit(kHangGuard), std::nullopt);
  // The grandchild held the stream open: its end means the grandchild is gone.
  EXPECT_TRUE(child.WaitForOutputEnd(kHangGuard));
}

// Polls `done` until it holds; false when it still does not after the guard.
bool Await(const std::function<bool()>& done) {
  for (auto waited = milliseconds(0); waited < kHangGuard; waited += milliseconds(50)) {
    if (done()) return true;
    std::this_thread::sleep_for(milliseconds(50));
  }
  return done();
}

bool AwaitFile(const std::string& path) {
  return Await([&] { return FileExists(path); });
}

bool Unheld(const std::string& path) {
  try {
    File::Open(path, Access::ReadWrite, Share::None, Disposition::OpenExisting);
    return true;
  } catch (const PlatformError& error) {
    return error.Kind() != ErrorKind::SharingViolation;
  }
}

// The grandchild holds "<lease>.running" for as long as it runs.
bool AwaitGrandchildGone(const std::string& lease) {
  return Await([&] { return Unheld(lease + ".running"); });
}

// A grandchild outside the tree (as a printer helper may be) keeps the stream
// open in silence until its lease file goes, and then writes one more line:
// the lease, not a time, decides when the stream ends.
class EscapedGrandchild : public ::testing::Test {
 protected:
  bool GrandchildRuns() { return !Unheld(lease_ + ".running"); }
  // Lets the grandchild write its last line and end; no reader may hand the
  // line on any more.
  void EndGrandchild() {
    lines_.Close();
    DeleteFile(lease_);
    EXPECT_TRUE(AwaitGrandchildGone(lease_));
  }

  testsupport::TempFolder folder_;
  std::string lease_ = folder_.Write("lease", "");
  Lines lines_;
};

TEST_F(EscapedGrandchild, ReaderIsAbandonedAfterTheLimit) {
  testsupport::HelperProcess owner({TestProgram("starter"), {"escaped", lease_}, true});
  Process& child = *owner;
  child.ReadUtf16Lines(lines_.Sink());
  ASSERT_TRUE(lines_.WaitFor("grandchild ready"));
  child.KillTree();
  EXPECT_NE(child.WaitForExit(kHangGuard), std::nullopt);
  EXPECT_FALSE(child.WaitForOutputEnd(milliseconds(200)));
  EXPECT_TRUE(GrandchildRuns());  // the stream was still held
  EndGrandchild();
  EXPECT_FALSE(child.WaitForOutputEnd(milliseconds(0)));  // the same answer, although the stream has ended now
  EXPECT_THAT(lines_.Get(), ElementsAre("grandchild ready"));
}

// The destructor neither waits for the end of a stream that a grandchild
// holds nor leaves the reader running.
TEST_F(EscapedGrandchild, DestroyingAbandonsTheReader) {
  {
    testsupport::HelperProcess owner({TestProgram("starter"), {"escaped", lease_}, true});
    Process& child = *owner;
    child.ReadUtf16Lines(lines_.Sink());
    ASSERT_TRUE(lines_.WaitFor("grandchild ready"));
    child.KillTree();
  }
  EXPECT_TRUE(GrandchildRuns());  // so its stream had not ended
  EndGrandchild();
  EXPECT_THAT(lines_.Get(), ElementsAre("grandchild ready"));
}

// A detached grandchild holds nothing of its caller: the captured stream ends
// while it still runs, and a kill of the caller's tree leaves it running. It
// tells "outlived" only once the lease is gone, and the lease goes only after
// the stream has ended.
TEST_F(EscapedGrandchild, DetachedHoldsNoStreamAndOutlivesTheTreeKill) {
  testsupport::HelperProcess owner({TestProgram("starter"), {"detached", lease_}, true});
  Process& child = *owner;
  child.ReadUtf16Lines(lines_.Sink());
  ASSERT_TRUE(lines_.WaitFor("started"));
  ASSERT_TRUE(AwaitFile(lease_ + ".ready"));
  child.KillTree();
  EXPECT_NE(child.WaitForExit(kHangGuard), std::nullopt);
  EXPECT_TRUE(child.WaitForOutputEnd(kHangGuard));
  DeleteFile(lease_);
  EXPECT_TRUE(AwaitFile(lease_ + ".outlived"));
  EXPECT_TRUE(AwaitGrandchildGone(lease_));  // ends by itself, and lets go of the test's folder
}

// A child started to end with its caller ends when the caller's process ends
// without releasing anything, as a killed caller does.
TEST_F(EscapedGrandchild, EndsWithACallerThatEndsAbruptly) {
  // Started as a helper: a start that Wine refuses under load is tried again.
  testsupport::HelperProcess child(ProcessOptions{TestProgram("starter"), {"ending", lease_}});
  EXPECT_EQ(child->WaitForExit(kHangGuard), 0);
  ASSERT_TRUE(FileExists(lease_ + ".ready"));
  EXPECT_TRUE(AwaitGrandchildGone(lease_)) << "the grandchild outlived its caller";
  DeleteFile(lease_);  // one that did outlive it ends now
}

TEST(Process, RefusesContradictoryOptions) {
  const std::string program = TestProgram("chunk_writer");
  EXPECT_THROW(Process::Start({.program = program, .arguments = {}, .captureStdout = true, .detached = true}), PlatformError);
  EXPECT_THROW(Process::Start({.program = program, .arguments = {}, .detached = true, .inCallerTree = true}), PlatformError);
  EXPECT_THROW(Process::Start({.program = program, .arguments = {}, .leaveTree = true, .inCallerTree = true}), PlatformError);
  EXPECT_THROW(Process::Start({.program = program, .arguments = {}, .detached = true, .endsWithCaller = true}), PlatformError);
  EXPECT_THROW(Process::Start({.program = program, .arguments = {}, .leaveTree = true, .endsWithCaller = true}), PlatformError);
}

// A child started at the same time from another thread must not receive a
// copy of this child's pipe end: it would keep the stream open.
TEST(Process, ConcurrentStartsKeepTheirPipesApart) {
  std::vector<testsupport::HelperProcess> sleepers;
  std::atomic<bool> done{false};
  std::thread other([&] {
    while (!done && sleepers.size() < 40) {
      sleepers.emplace_back(ProcessOptions{TestProgram("chunk_writer"), {"--sleep-ms", "120000"}, true});
    }
  });
  for (int i = 0; i < 10; ++i) {
    EXPECT_THAT(RunCaptured("chunk_writer", {"--pause-ms", "0", Hex(Le(u"x\n"))}).lines, ElementsAre("x"));
  }
  done = true;
  other.join();
}

TEST(Process, KillTreeAfterTheEndIsHarmless) {
  Process child = Process::Start({TestProgram("chunk_writer"), {"--exit", "2"}});
  EXPECT_EQ(child.WaitForExit(), 2);
  EXPECT_NO_THROW(child.KillTree());
  EXPECT_EQ(child.WaitForExit(milliseconds(0)), 2);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST(Process, StandardOutputIntoAFile) {
  testsupport::TempFolder folder;
  std::string file = folder / "出力.txt";
  WriteAllBytes(file, "older and longer content that must go");
  ProcessOptions options;
  options.program = TestProgram("print_args");
  options.arguments = {"ab"};
  options.stdoutFile = file;
  EXPECT_EQ(Process::Start(options).WaitForExit(), 0);
  std::string bytes = ReadAllBytes(file);
  EXPECT_EQ(bytes.rfind(testsupport::Utf16LeBytes(u"6162"), 0), 0u);
  EXPECT_EQ(bytes.find("older"), std::string::npos);
  options.captureStdout = true;
  EXPECT_THROW(Process::Start(options), PlatformError);
}

}  // namespace
}  // namespace platform
