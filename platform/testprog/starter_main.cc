// Starts a grandchild and then outlives the test's patience:
//   starter held      the grandchild stays in the tree, holding standard output
//   starter escaped LEASE   the grandchild leaves the tree, holding standard
//                     output in silence for as long as the file LEASE exists
//                     (a minute at most) and LEASE.running open while it
//                     runs; once LEASE is gone it writes "lease gone" and ends
//   starter detached LEASE   the grandchild is started detached; it holds
//                     LEASE.running open for as long as it runs, creates
//                     LEASE.ready, waits for LEASE to go (a minute at most)
//                     and then creates LEASE.outlived
//   starter ending LEASE   starts "outlast LEASE" to end with it, waits for
//                     LEASE.ready and then ends at once, as a kill would end
//                     it: nothing is released
//   starter relay PROGRAM ARGS...   runs PROGRAM with standard output inherited
//                     and exits with its exit code
//   starter quiet     starts a holding grandchild in the tree without its own
//                     streams, writes "started" and exits
// A grandchild writes the line "grandchild ready" once it holds the stream;
// the starter writes "started" once a detached grandchild has been started.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/arguments.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "platform/testprog/raw_stdout.h"

namespace {

constexpr auto kLongSleep = std::chrono::seconds(120);

void Hold() {
  testprog::WriteUtf16Line("grandchild ready");
  std::this_thread::sleep_for(kLongSleep);
}

// Held for as long as the process runs, so that a test can tell whether it
// still does.
platform::File HoldRunning(const std::string& lease) {
  return platform::File::Open(lease + ".running", platform::Access::Write, platform::Share::Read,
                              platform::Disposition::CreateAlways);
}

// True when the lease went before the minute was up.
bool AwaitLeaseGone(const std::string& lease) {
  for (int i = 0; i < 600 && platform::FileExists(lease); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return !platform::FileExists(lease);
}

// Left outside the tree, it must end by itself: when the test removes the
// lease, or after a minute. Its last line shows whether a reader still reads.
void Linger(const std::string& lease) {
  platform::File running = HoldRunning(lease);
  testprog::WriteUtf16Line("grandchild ready");
  if (AwaitLeaseGone(lease)) testprog::WriteUtf16Line("lease gone");
}

// Knows nothing of the caller's streams, so it tells through files.
void Outlast(const std::string& lease) {
  platform::File running = HoldRunning(lease);
  platform::WriteAllBytes(lease + ".ready", "");
  if (AwaitLeaseGone(lease)) platform::WriteAllBytes(lease + ".outlived", "");
}

void StartGrandchild(const std::string& self, const std::vector<std::string>& arguments, bool leaveTree) {
  platform::Process::Start({.program = self, .arguments = arguments, .leaveTree = leaveTree, .inCallerTree = !leaveTree});
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args = platform::CommandLineArguments(argc, argv);
  std::string mode = args.empty() ? "" : args[0];
  if (mode == "hold") Hold();
  if (mode == "linger" && args.size() >= 2) Linger(args[1]);
  if (mode == "held") StartGrandchild(argv[0], {"hold"}, false);
  if (mode == "escaped" && args.size() >= 2) StartGrandchild(argv[0], {"linger", args[1]}, true);
  if (mode == "outlast" && args.size() >= 2) Outlast(args[1]);
  if (mode == "detached" && args.size() >= 2) {
    platform::Process::Start({.program = argv[0], .arguments = {"outlast", args[1]}, .detached = true});
    testprog::WriteUtf16Line("started");
  }
  if (mode == "ending" && args.size() >= 2) {
    // Never destroyed: only the end of this process may end the grandchild.
    new platform::Process(
        platform::Process::Start({.program = argv[0], .arguments = {"outlast", args[1]}, .endsWithCaller = true}));
    for (int i = 0; i < 3000 && !platform::FileExists(args[1] + ".ready"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::_Exit(0);
  }
  if (mode == "held" || mode == "escaped" || mode == "detached") std::this_thread::sleep_for(kLongSleep);
  if (mode == "quiet") {
    platform::Process::Start(
        {.program = argv[0], .arguments = {"hold"}, .inCallerTree = true, .inheritStreams = false});
    testprog::WriteUtf16Line("started");
    return 0;
  }
  if (mode == "relay" && args.size() >= 2) {
    platform::Process child = platform::Process::Start({.program = args[1], .arguments = {args.begin() + 2, args.end()}});
    return child.WaitForExit();
  }
  return 0;
}
