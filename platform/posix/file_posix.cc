/*
 * Implements File over a POSIX descriptor. OpenWith serves both public openers: it turns access,
 * sharing and disposition into open flags, checks what the descriptor names, and takes the share
 * locks before any truncation. The other members act on fd_, which is -1 once the File is closed
 * or moved from, and they report failures as platform errors naming path_. Write, Truncate and
 * DeleteAndClose call BeforeFileStep first, and it may throw.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/file_steps.h"
#include "platform/posix/share_locks.h"

namespace platform {

File File::Open(const std::string& path, Access access, Share share, Disposition disposition, bool deletable) {
  return OpenWith(path, access, share, disposition, deletable, Takes::Anything);
}

File File::OpenRegularForReading(const std::string& path, Share share) {
  return OpenWith(path, Access::Read, share, Disposition::OpenExisting, /*deletable=*/false, Takes::RegularFile);
}

// `takes` sets how strict the check is: Anything accepts any non-folder; RegularFile refuses
// anything but a regular file; PlainFileOfOneName also refuses a symbolic link as the last
// component and a file with more than one hard link.
File File::OpenWith(const std::string& path, Access access, Share share, Disposition disposition, bool,
                    Takes takes) {
  // Writers also read: the share locks need a readable descriptor.
  if (disposition != Disposition::OpenExisting) BeforeFileStep(FileStep::Create, path);
  int flags = O_CLOEXEC | O_NOCTTY | (access == Access::Read ? O_RDONLY : O_RDWR);
  // Without waiting for the other end of a pipe that is to be refused anyway.
  if (takes != Takes::Anything) flags |= O_NONBLOCK;
  if (takes == Takes::PlainFileOfOneName) flags |= O_NOFOLLOW;
  switch (disposition) {
    case Disposition::OpenExisting: break;
    case Disposition::CreateNew: flags |= O_CREAT | O_EXCL; break;
    case Disposition::CreateAlways:
    case Disposition::OpenAlways: flags |= O_CREAT; break;
  }
  int fd;
  // An open interrupted by a signal is retried; for a new file, 0666 is reduced by the process
  // umask.
  do fd = ::open(path.c_str(), flags, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // With O_NOFOLLOW, a link at the last component fails with ELOOP, so a link and a folder are
    // both reported as a link or special file.
    if (takes == Takes::PlainFileOfOneName && (errno == ELOOP || errno == EISDIR)) throw LinkOrSpecialFileError(path);
    // A socket, or a device with nothing behind it, opens as no file at all.
    if (takes == Takes::RegularFile && errno == ENXIO) throw NotRegularFileError(path);
    PlatformError error = ErrorFromCode(errno, path);
    throw access == Access::Read ? error.AsRead() : error;
  }
  // From here the File owns fd, so any throw below closes the descriptor through the destructor.
  File file;
  file.path_ = path;
  file.fd_ = fd;
  struct stat st;
  if (::fstat(fd, &st) != 0) ThrowLastError(path);
  if (takes == Takes::PlainFileOfOneName && (!S_ISREG(st.st_mode) || st.st_nlink > 1))
    throw LinkOrSpecialFileError(path);
  if (takes == Takes::RegularFile && !S_ISREG(st.st_mode)) throw NotRegularFileError(path);
  // An O_RDWR open of a folder already fails with EISDIR, so this catches a folder opened
  // read-only.
  if (S_ISDIR(st.st_mode)) throw ErrorFromCode(EISDIR, path);
  posix::TakeShareLocks(fd, access != Access::Read, access, share, path);
  // Truncate only once the share modes allow this open.
  if (disposition == Disposition::CreateAlways && access != Access::Read && ::ftruncate(fd, 0) != 0)
    ThrowLastError(path);
  return file;
}

int posix::DescriptorOf(const File& file) { return file.fd_; }

// The source is left with fd_ -1, so its destructor closes nothing.
File::File(File&& other) noexcept : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

File::~File() { Close(); }

bool File::IsOpen() const { return fd_ >= 0; }

// Returns 0 at end of file; a read interrupted by a signal is retried.
std::size_t File::Read(void* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0) return std::size_t(n);
    if (errno != EINTR) throw ErrorFromCode(errno, path_).AsRead();
  }
}

// write may take only part of the buffer, so this loops until all of size is written, retrying on
// EINTR.
void File::Write(const void* data, std::size_t size) {
  BeforeFileStep(FileStep::Write, path_);
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd_, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowLastError(path_);
    }
    p += n;
    size -= std::size_t(n);
  }
}

void File::Seek(std::int64_t offset) {
  if (::lseek(fd_, off_t(offset), SEEK_SET) < 0) ThrowLastError(path_);
}

// Cuts the file at the current offset, so Seek(n) followed by Truncate keeps exactly the first n
// bytes.
void File::Truncate() {
  BeforeFileStep(FileStep::Write, path_);
  off_t at = ::lseek(fd_, 0, SEEK_CUR);
  if (at < 0 || ::ftruncate(fd_, at) != 0) ThrowLastError(path_);
}

void File::Flush() {
  if (::fsync(fd_) != 0) ThrowLastError(path_);
}

std::int64_t File::Size() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) ThrowLastError(path_);
  return st.st_size;
}

text::Ticks File::LastWriteTimeUtc() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) ThrowLastError(path_);
  // Ticks are 100 ns steps from kUnixEpochTicks: an mtime of 1 s and 500 ns gives kUnixEpochTicks
  // + kTicksPerSecond + 5.
  return text::kUnixEpochTicks + text::Ticks(st.st_mtim.tv_sec) * text::kTicksPerSecond + st.st_mtim.tv_nsec / 100;
}

void File::SetLastWriteTimeUtc(text::Ticks utc) {
  const text::Ticks since = utc - text::kUnixEpochTicks;
  // UTIME_OMIT leaves the access time untouched; only the modification time is set.
  struct timespec times[2] = {{0, UTIME_OMIT},
                              {time_t(since / text::kTicksPerSecond), long(since % text::kTicksPerSecond) * 100}};
  if (::futimens(fd_, times) != 0) ThrowLastError(path_);
}

// Compares device and inode numbers. lstat compares a link at `path` as the link itself, not its
// target. A path holding NUL, or any failed stat, gives false.
bool File::IsAt(const std::string& path) const {
  struct stat mine, named;
  if (path.find('\0') != std::string::npos || ::fstat(fd_, &mine) != 0 || ::lstat(path.c_str(), &named) != 0)
    return false;
  return mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

void File::Close() {
  // Closing the descriptor releases its share locks.
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

// Answers whether the file is gone. When BeforeFileStep throws, the file is closed without being
// deleted and the answer is false; a file that is already missing counts as gone.
bool File::DeleteAndClose() noexcept {
  if (fd_ < 0) return false;
  try {
    BeforeFileStep(FileStep::Delete, path_);
  } catch (...) {
    Close();
    return false;
  }
  // The descriptor keeps the file (and its share locks) until it is closed.
  bool gone = ::unlink(path_.c_str()) == 0 || errno == ENOENT;
  Close();
  return gone;
}

}  // namespace platform
