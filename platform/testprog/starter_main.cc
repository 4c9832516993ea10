// Starts a grandchild and then outlives the test's patience:
//   starter held      the grandchild stays in the tree, holding standard output
//   starter escaped   the grandchild leaves the tree, holding standard output
//   starter relay PROGRAM ARGS...   runs PROGRAM with standard output inherited
//                     and exits with its exit code
// A grandchild writes the line "grandchild ready" once it holds the stream.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/arguments.h"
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

// Left outside the tree, it must end by itself: it goes once nobody reads the
// stream any more (a write fails), or after a minute.
void Ping() {
  testprog::WriteUtf16Line("grandchild ready");
  for (int i = 0; i < 600; ++i) {
    if (!testprog::WriteStdout(std::string("\n\0", 2))) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

void StartGrandchild(const std::string& self, const std::string& mode, bool leaveTree) {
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
  platform::Process::Start({self, {mode}, false, leaveTree});
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args = platform::CommandLineArguments(argc, argv);
  std::string mode = args.empty() ? "" : args[0];
  if (mode == "hold") Hold();
  if (mode == "ping") Ping();
  if (mode == "held" || mode == "escaped") {
    StartGrandchild(argv[0], mode == "held" ? "hold" : "ping", mode == "escaped");
    std::this_thread::sleep_for(kLongSleep);
  }
  if (mode == "relay" && args.size() >= 2) {
    platform::Process child = platform::Process::Start({args[1], {args.begin() + 2, args.end()}, false, false});
    return child.WaitForExit();
  }
  return 0;
}
