#pragma once
// Child processes started from an argument list, never through a shell.
// Standard input and standard error are inherited unless the child is started
// detached or without the caller's streams; no other handle or descriptor is.
// A time limit of zero or less only polls; one beyond 32-bit milliseconds
// waits without limit.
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
  // Started outside the caller's process tree, so that killing the caller's
  // tree leaves it running (on Windows it breaks away from the job; on POSIX
  // every child has a process group of its own anyway).
  bool leaveTree = false;
  // Leaves the tree as with leaveTree and also holds nothing of the caller:
  // no console (Windows), a session of its own (POSIX), standard input,
  // output and error on nothing or the null device, and no other handle or
  // descriptor. So it outlives the caller and keeps none of its pipes open.
  // Refused together with captureStdout.
  bool detached = false;
  // POSIX: stays in the caller's process group, so that a kill of the
  // caller's tree reaches it; its own KillTree then ends only the child. (On
  // Windows every child already lies in a job within the caller's.)
  bool inCallerTree = false;
  // Ends when the caller ends, however it ends (killed included), or when its
  // Process is destroyed, and takes what it started the same way along: on
  // Windows its job kills on close and only the caller holds the job; on
  // POSIX it gets the parent's death signal (Linux). Not together with
  // detached or leaveTree.
  bool endsWithCaller = false;
  // Standard output written to this file (made or emptied first), in place of
  // the caller's; not together with captureStdout or detached.
  std::string stdoutFile = {};
  // False: standard input and error, and standard output unless captured or
  // sent to a file, are the null device, so the child holds none of the
  // caller's streams (a test's helper that outlived the test would otherwise
  // keep the test runner's output open).
  bool inheritStreams = true;
};

class Process {
 public:
  // Throws PlatformError when the program cannot be started.
  static Process Start(const ProcessOptions& options);

  Process();
  Process(Process&&) noexcept;
  Process& operator=(Process&&) noexcept;
  ~Process();  // releases handles and abandons the reader; neither waits nor kills

  int Id() const;
  // Decodes captured standard output as UTF-16LE and hands each line (without
  // its CR, LF or CRLF) to `onLine` on a worker thread, until end of stream.
  // `onLine` must not throw; it is never called once WaitForOutputEnd or the
  // destructor has returned. Once per process, and only with captureStdout.
  void ReadUtf16Lines(std::function<void(std::string line)> onLine);
  // The exit code, or nothing when the process is still running after `limit`.
  std::optional<int> WaitForExit(std::chrono::milliseconds limit);
  int WaitForExit();  // no limit
  // Kills the process and every process it started (Windows: its job, with
  // the jobs nested in it; POSIX: its process group, so what it started in
  // turn through Process, each in a group of its own unless inCallerTree, is
  // not reached; a child started inCallerTree is ended alone). The
  // exit code is then 1 on Windows, 128 + 9 on POSIX. Harmless after the end.
  void KillTree();
  // Waits at most `limit` for the reader to see the end of the stream; when a
  // descendant still holds the pipe the reader is abandoned and false returned
  // (a last line without line end is still handed on). True when no reader
  // was started.
  bool WaitForOutputEnd(std::chrono::milliseconds limit);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// How one argument is written into a Windows command line so that
// CommandLineToArgvW and the C runtime read it back unchanged.
std::string QuoteWindowsArgument(const std::string& argument);

}  // namespace platform
