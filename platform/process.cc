/*
 * Holds the platform-independent parts of child processes. It quotes arguments for a Windows
 * command line and rejects conflicting or NUL-holding options before a start. StreamReaderThread
 * runs a stream-reading body on a worker thread and lets the caller wait, with a limit, for it to
 * end. A body that has not returned in time is stopped through a callback and then joined.
 */
#include <stdexcept>

#include "platform/error.h"
#include "platform/process_common.h"

namespace platform {

// The rules of CommandLineToArgvW and the C runtime: backslashes are literal
// unless they precede a double quote, so only runs before a quote (or before
// the closing quote) are doubled.
std::string QuoteWindowsArgument(const std::string& argument) {
  // Arguments with no whitespace or quote pass unchanged; an empty argument becomes "".
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // n backslashes before a quote become 2n+1, so they read back as n backslashes and a literal
    // quote: a\"b becomes "a\\\"b".
    if (c == '"') backslashes = backslashes * 2 + 1;
    quoted.append(backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

// The first conflicting pair found throws. NULs are refused because the program and arguments
// travel as C strings, which would be cut at the NUL.
void CheckProcessOptions(const ProcessOptions& options) {
  if (options.detached && options.captureStdout)
    throw PlatformError(ErrorKind::Other, "a detached process has no output to capture: " + options.program);
  if (!options.stdoutFile.empty() && (options.detached || options.captureStdout))
    throw PlatformError(ErrorKind::Other, "standard output goes to one place only: " + options.program);
  if ((options.detached || options.leaveTree) && options.inCallerTree)
    throw PlatformError(ErrorKind::Other, "a process cannot both leave and stay in the caller's tree: " + options.program);
  if ((options.detached || options.leaveTree) && options.endsWithCaller)
    throw PlatformError(ErrorKind::Other, "a process cannot both leave the caller and end with it: " + options.program);
  auto holdsNul = [](const std::string& s) { return s.find('\0') != std::string::npos; };
  if (holdsNul(options.program)) throw PlatformError(ErrorKind::Other, "program path holds a NUL character");
  for (const std::string& argument : options.arguments) {
    if (holdsNul(argument)) throw PlatformError(ErrorKind::Other, "argument holds a NUL character: " + options.program);
  }
}

StreamReaderThread::~StreamReaderThread() {
  if (thread_.joinable()) thread_.join();
}

void StreamReaderThread::Start(std::function<bool()> body) {
  // Only one body per object; a second Start throws logic_error.
  if (Started()) throw std::logic_error("standard output is already being read");
  // The lambda captures this, so the destructor's join is what keeps the object alive until the
  // body ends.
  thread_ = std::thread([this, body = std::move(body)] {
    // The result and the returned flag are set under the mutex before notifying, so the waiter's
    // predicate cannot miss the wake-up.
    bool sawEnd = body();
    std::lock_guard<std::mutex> lock(mutex_);
    sawEnd_ = sawEnd;
    bodyReturned_ = true;
    ended_.notify_all();
  });
}

bool StreamReaderThread::WaitForEnd(std::chrono::milliseconds limit, const std::function<void()>& stop) {
  // After a join, later calls return the recorded result without waiting.
  if (finished_) return sawEnd_;
  if (!thread_.joinable()) return true;  // never started: nothing to wait for
  bool returned;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    auto bodyReturned = [this] { return bodyReturned_; };
    // Per the header, a limit beyond 32-bit milliseconds becomes kNoWaitLimit and waits without
    // limit.
    std::uint32_t ms = WaitLimitMs(limit);
    if (ms == kNoWaitLimit) {
      ended_.wait(lock, bodyReturned);
    } else {
      ended_.wait_for(lock, std::chrono::milliseconds(ms), bodyReturned);
    }
    returned = bodyReturned_;
  }
  // When the body has not returned within the limit, stop is expected to make it return; the join
  // then waits for it.
  if (!returned) stop();
  thread_.join();
  finished_ = true;
  return sawEnd_;  // written before the join, read after it
}

}  // namespace platform
