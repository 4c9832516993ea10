#include "platform/posix/share_locks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace platform::posix {
namespace {

// One byte each, at a fixed place beyond any real file's end.
constexpr off_t kLockBase = off_t(1) << 62;
enum LockByte : off_t {
  kGate = kLockBase,     // held while one opener checks and takes its locks
  kHasRead = kLockBase + 1,
  kHasWrite = kLockBase + 2,
  kDenyRead = kLockBase + 3,
  kDenyWrite = kLockBase + 4,
  kDenyDelete = kLockBase + 5,
};

struct flock LockOf(short type, off_t byte) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  return lock;
}

void Lock(int fd, short type, off_t byte, bool wait, const std::string& path) {
  struct flock lock = LockOf(type, byte);
  while (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) != 0) {
    if (errno != EINTR) ThrowLastError(path);
  }
}

// Whether another open file description holds a lock on `byte`; nothing
// when the file system cannot tell.
std::optional<bool> HeldByOthers(int fd, off_t byte) {
  struct flock lock = LockOf(F_WRLCK, byte);
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return std::nullopt;
  return lock.l_type != F_UNLCK;
}

bool HeldOrThrow(int fd, off_t byte, const std::string& path) {
  std::optional<bool> held = HeldByOthers(fd, byte);
  if (!held) ThrowLastError(path);
  return *held;
}

}  // namespace

PlatformError SharingViolation(const std::string& path) {
  return PlatformError(ErrorKind::SharingViolation, SystemMessage(EBUSY) + " : " + path, EBUSY);
}

void TakeShareLocks(int fd, bool writable, Access access, Share share, const std::string& path) {
  bool reads = access != Access::Write;
  bool writes = access != Access::Read;
  // Openers that may write serialise on the gate; a read-only descriptor can
  // only share it, which still keeps it apart from every writer.
  Lock(fd, writable ? F_WRLCK : F_RDLCK, kGate, true, path);
  // Locks first, then the check: of two openers racing past each other at
  // least one sees the other, so two that exclude each other never both win.
  if (reads) Lock(fd, F_RDLCK, kHasRead, false, path);
  if (writes) Lock(fd, F_RDLCK, kHasWrite, false, path);
  if (!Has(share, Share::Read)) Lock(fd, F_RDLCK, kDenyRead, false, path);
  if (!Has(share, Share::Write)) Lock(fd, F_RDLCK, kDenyWrite, false, path);
  if (!Has(share, Share::Delete)) Lock(fd, F_RDLCK, kDenyDelete, false, path);
  bool conflict = (reads && HeldOrThrow(fd, kDenyRead, path)) || (writes && HeldOrThrow(fd, kDenyWrite, path)) ||
                  (!Has(share, Share::Read) && HeldOrThrow(fd, kHasRead, path)) ||
                  (!Has(share, Share::Write) && HeldOrThrow(fd, kHasWrite, path));
  struct flock gate = LockOf(F_UNLCK, kGate);
  ::fcntl(fd, F_OFD_SETLK, &gate);
  if (conflict) throw SharingViolation(path);
}

bool HeldAgainstDeleteAt(int dirFd, const char* name, bool anyOpener) {
  int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  bool held = HeldByOthers(fd, kDenyDelete).value_or(false) ||
              (anyOpener && (HeldByOthers(fd, kHasRead).value_or(false) || HeldByOthers(fd, kHasWrite).value_or(false)));
  ::close(fd);
  return held;
}

bool HeldAgainstDelete(const std::string& path, bool anyOpener) {
  return HeldAgainstDeleteAt(AT_FDCWD, path.c_str(), anyOpener);
}

}  // namespace platform::posix
