#pragma once
// What the Windows and POSIX implementations of process.h share.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/process.h"

namespace platform {

inline constexpr std::uint32_t kNoWaitLimit = 0xFFFFFFFF;  // INFINITE on Windows

// A time limit as the 32-bit milliseconds that the system calls take: zero for
// zero or less (just poll), kNoWaitLimit for anything at or beyond it.
constexpr std::uint32_t WaitLimitMs(std::chrono::milliseconds limit) {
  if (limit.count() <= 0) return 0;
  if (limit.count() >= static_cast<std::int64_t>(kNoWaitLimit)) return kNoWaitLimit;
  return static_cast<std::uint32_t>(limit.count());
}

// Refuses what no command line or argv can carry (a NUL would cut the argument).
void CheckProcessOptions(const ProcessOptions& options);

// The worker thread that reads a child's standard output. The body returns
// true at the end of the stream, or false soon after `stop` has been called;
// the thread is always joined, so the body never outlives the Process.
class StreamReaderThread {
 public:
  StreamReaderThread() = default;
  StreamReaderThread(const StreamReaderThread&) = delete;
  StreamReaderThread& operator=(const StreamReaderThread&) = delete;
  ~StreamReaderThread();  // the owner stops and joins first (Abandon)

  bool Started() const { return thread_.joinable() || finished_; }
  void Start(std::function<bool()> body);
  // Waits at most `limit` for the body to return, then calls `stop` if it has
  // not, joins, and gives whether the body saw the end of the stream. Later
  // calls give the same answer.
  bool WaitForEnd(std::chrono::milliseconds limit, const std::function<void()>& stop);

 private:
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool bodyReturned_ = false;
  bool finished_ = false;
  bool sawEnd_ = false;
};

}  // namespace platform
