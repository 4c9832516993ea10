// Starts a grandchild and then outlives the test's patience:
//   starter held      the grandchild stays in the tree, holding standard output
//   starter escaped LEASE   the grandchild leaves the tree, holding standard
//                     output in silence for as long as the file LEASE exists
//   starter relay PROGRAM ARGS...   runs PROGRAM with standard output inherited
//                     and exits with its exit code
// A grandchild writes the line "grandchild ready" once it holds the stream.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/arguments.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "platform/testprog/raw_stdout.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

constexpr auto kLongSleep = std::chrono::seconds(120);

void Hold() {
  testprog::WriteUtf16Line("grandchild ready");
  std::this_thread::sleep_for(kLongSleep);
}

// Left outside the tree, it must end by itself: when the test removes the
// lease, or after a minute.
void Linger(const std::string& lease) {
  testprog::WriteUtf16Line("grandchild ready");
  for (int i = 0; i < 600 && platform::FileExists(lease); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

void StartGrandchild(const std::string& self, const std::vector<std::string>& arguments, bool leaveTree) {
#ifndef _WIN32
  // A child of ours started through Process lands in a process group of its
  // own, so the one that must stay in the tree is forked instead.
  if (!leaveTree) {
    if (::fork() == 0) {
      Hold();
      ::_exit(0);
    }
    return;
  }
#endif
  platform::Process::Start({self, arguments, false, leaveTree});
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args = platform::CommandLineArguments(argc, argv);
  std::string mode = args.empty() ? "" : args[0];
  if (mode == "hold") Hold();
  if (mode == "linger" && args.size() >= 2) Linger(args[1]);
  if (mode == "held") StartGrandchild(argv[0], {"hold"}, false);
  if (mode == "escaped" && args.size() >= 2) StartGrandchild(argv[0], {"linger", args[1]}, true);
  if (mode == "held" || mode == "escaped") std::this_thread::sleep_for(kLongSleep);
  if (mode == "relay" && args.size() >= 2) {
    platform::Process child = platform::Process::Start({args[1], {args.begin() + 2, args.end()}, false, false});
    return child.WaitForExit();
  }
  return 0;
}
