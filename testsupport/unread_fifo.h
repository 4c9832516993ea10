#pragma once
// Test-only, POSIX: a named pipe for code that must never read one. Opening
// a pipe for reading waits for a writer, so a reader of a plain pipe would
// hang the test; this one has a writer waiting for every reader, which lets
// it go at once with an empty read and counts it, so that a regression fails
// the test instead.
#include <atomic>
#include <string>
#include <thread>

namespace testsupport {

class UnreadFifo {
 public:
  explicit UnreadFifo(std::string path);  // makes the pipe; throws PlatformError
  ~UnreadFifo();
  UnreadFifo(const UnreadFifo&) = delete;
  UnreadFifo& operator=(const UnreadFifo&) = delete;

  const std::string& Path() const { return path_; }
  // Whether anybody has opened the pipe for reading so far.
  bool Opened() const { return opened_; }

 private:
  void LetReadersGo();

  std::string path_;
  std::atomic<bool> opened_{false};
  std::atomic<bool> closing_{false};
  std::thread writer_;
};

}  // namespace testsupport
