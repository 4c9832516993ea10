#pragma once
// Test-only, POSIX: a named pipe for code that must never read one. Opening
// a pipe for reading waits for a writer, so a reader of a plain pipe would
// hang the test; this one has a writer waiting for every reader, which lets
// it go at once with an empty read (or with the bytes it is told to feed, so
// that what a regression reads is something it would take) and counts it, so
// that a regression fails the test instead.
#include <atomic>
#include <string>
#include <thread>

namespace testsupport {

class UnreadFifo {
 public:
  // Makes the pipe; throws PlatformError.
  explicit UnreadFifo(std::string path, std::string feeds = {});
  ~UnreadFifo();
  UnreadFifo(const UnreadFifo&) = delete;
  UnreadFifo& operator=(const UnreadFifo&) = delete;

  const std::string& Path() const { return path_; }
  // Whether anybody has opened the pipe for reading so far.
  bool Opened() const { return opened_; }

 private:
  void LetReadersGo();

  std::string path_;
  std::string feeds_;
  std::atomic<bool> opened_{false};
  std::atomic<bool> closing_{false};
  std::thread writer_;
};

}  // namespace testsupport
