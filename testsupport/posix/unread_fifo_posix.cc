#include "testsupport/unread_fifo.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/error.h"

namespace testsupport {

UnreadFifo::UnreadFifo(std::string path, std::string feeds) : path_(std::move(path)), feeds_(std::move(feeds)) {
  if (::mkfifo(path_.c_str(), 0600) != 0) platform::ThrowLastError(path_);
  writer_ = std::thread([this] { LetReadersGo(); });
}

UnreadFifo::~UnreadFifo() {
  closing_ = true;
  // A reader of our own, which never waits, ends the writer's wait.
  int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  writer_.join();
  if (reader >= 0) ::close(reader);
  ::unlink(path_.c_str());
}

void UnreadFifo::LetReadersGo() {
  // A reader that has gone already makes the write fail, not end the process.
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
  for (;;) {
    // Waits until somebody opens the pipe for reading.
    int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 && errno == EINTR) continue;
    if (closing_ || fd < 0) {
      if (fd >= 0) ::close(fd);
      return;
    }
    opened_ = true;
    for (std::size_t at = 0; at < feeds_.size();) {
      ssize_t n = ::write(fd, feeds_.data() + at, feeds_.size() - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      at += std::size_t(n);
    }
    ::close(fd);  // no writer left: the reader reads the end at once
    // A reader that keeps the pipe open would let the next open through at
    // once; the pause keeps this from spinning meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace testsupport
