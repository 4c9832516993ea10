// Writes each argument, read as hexadecimal bytes, with a write of its own and
// a pause before the next, so that a reader sees the stream cut where the test
// chose. Options first: --pause-ms N (default 20), --sleep-ms N before
// exiting, --exit N for the exit code.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/arguments.h"
#include "platform/std_streams.h"

namespace {
std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}
}  // namespace

int main(int argc, char** argv) {
  auto args = platform::CommandLineArguments(argc, argv);
  int pauseMs = 20, sleepMs = 0, exitCode = 0;
  std::size_t i = 0;
  for (; i + 1 < args.size() && args[i].rfind("--", 0) == 0; i += 2) {
    int value = std::atoi(args[i + 1].c_str());
    if (args[i] == "--pause-ms") pauseMs = value;
    if (args[i] == "--sleep-ms") sleepMs = value;
    if (args[i] == "--exit") exitCode = value;
  }
  for (; i < args.size(); ++i) {
    platform::WriteStdoutBytes(FromHex(args[i]));
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
  return exitCode;
}
