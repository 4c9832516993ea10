#pragma once
// Child processes started from an argument list, never through a shell.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ProcessOptions {
  std::string program;                 // path of the executable
  std::vector<std::string> arguments;  // after the program name, each passed as one argument
  bool captureStdout = false;          // else standard output is inherited
};

class Process {
 public:
  // Throws PlatformError when the program cannot be started.
  static Process Start(const ProcessOptions& options);

  Process();
  Process(Process&&) noexcept;
  Process& operator=(Process&&) noexcept;
  ~Process();  // releases handles; neither waits nor kills

  int Id() const;
  // Decodes captured standard output as UTF-16LE and hands each line (without
  // its CR, LF or CRLF) to `onLine` on a worker thread, until end of stream.
  void ReadUtf16Lines(std::function<void(std::string line)> onLine);
  // The exit code, or nothing when the process is still running after `limit`.
  std::optional<int> WaitForExit(std::chrono::milliseconds limit);
  int WaitForExit();  // no limit
  // Kills the process and every process it started.
  void KillTree();
  // Waits at most `limit` for the reader to see the end of the stream; when a
  // descendant still holds the pipe the reader is abandoned and false returned.
  bool WaitForOutputEnd(std::chrono::milliseconds limit);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// How one argument is written into a Windows command line so that
// CommandLineToArgvW and the C runtime read it back unchanged.
std::string QuoteWindowsArgument(const std::string& argument);

}  // namespace platform
