#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/file_steps.h"
#include "platform/filesystem.h"
#include "platform/folders.h"
#include "platform/path.h"
#include "platform/posix/share_locks.h"

namespace platform {
namespace {

// A path holding NUL names no file: the call would see only the part before it.
bool StatOf(const std::string& path, struct stat& st) {
  if (path.find('\0') != std::string::npos) {
    errno = ENOENT;
    return false;
  }
  return ::stat(path.c_str(), &st) == 0;
}

struct stat StatOrThrow(const std::string& path) {
  struct stat st;
  if (!StatOf(path, st)) ThrowLastError(path);
  return st;
}

text::Ticks TicksOf(const struct timespec& t) {
  return text::kUnixEpochTicks + text::Ticks(t.tv_sec) * text::kTicksPerSecond + t.tv_nsec / 100;
}

// Windows refuses to delete or rename a file that an opener holds without
// delete sharing; so do we.
void RefuseIfHeld(const std::string& path) {
  if (posix::HeldAgainstDelete(path)) throw posix::SharingViolation(path);
}

void CopyFile(const std::string& from, const std::string& to, Disposition disposition) {
  // Like CopyFileW: the source is shared only with readers, the copy keeps
  // the source's last-write time, and a copy that fails is removed. Mode and
  // time are set on the open copy: by then its name may lead elsewhere.
  CompoundFileStep step(FileStep::Copy, to);
  const bool cutShort = CopyCutShort();
  File source = File::Open(from, Access::Read, Share::Read | Share::Delete, Disposition::OpenExisting);
  struct stat st;
  if (::fstat(posix::DescriptorOf(source), &st) != 0) ThrowLastError(from);
  File target = File::Open(to, Access::Write, Share::None, disposition);
  try {
    std::vector<char> buffer(1 << 16);
    while (std::size_t n = source.Read(buffer.data(), buffer.size())) target.Write(buffer.data(), n);
    if (cutShort) {
      target.Seek(std::int64_t(st.st_size / 2));
      target.Truncate();
    }
    const int fd = posix::DescriptorOf(target);
    (void)::fchmod(fd, st.st_mode & 07777);  // refused over another owner's file, which keeps its mode
    struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    if (::futimens(fd, times) != 0) ThrowLastError(to);
    target.Close();
  } catch (...) {
    target.Close();
    ::unlink(to.c_str());
    throw;
  }
}

// Removes everything inside the open folder `fd`; `path` names it for messages.
void DeleteContents(int fd, const std::string& path) {
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    ThrowLastError(path);
  }
  std::vector<std::string> names;
  errno = 0;
  while (struct dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  try {
    for (const std::string& name : names) {
      std::string child = CombinePath(path, name);
      struct stat st;
      if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) continue;
        ThrowLastError(child);
      }
      if (S_ISDIR(st.st_mode)) {
        int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) ThrowLastError(child);
        DeleteContents(sub, child);
        if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0) ThrowLastError(child);
      } else {
        // A file that anybody holds open keeps its folder on Windows.
        if (S_ISREG(st.st_mode) && posix::HeldAgainstDeleteAt(fd, name.c_str(), true))
          throw posix::SharingViolation(child);
        if (::unlinkat(fd, name.c_str(), 0) != 0 && errno != ENOENT) ThrowLastError(child);
      }
    }
  } catch (...) {
    ::closedir(dir);
    throw;
  }
  ::closedir(dir);
}

std::string NormalisedAbsolute(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t end = path.find('/', i);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(i, end - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = end + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

}  // namespace

bool Exists(const std::string& path) {
  struct stat st;
  return StatOf(path, st);
}

bool FileExists(const std::string& path) {
  struct stat st;
  return StatOf(path, st) && !S_ISDIR(st.st_mode);
}

bool IsLink(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && (S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink > 1));
}

bool RegularFileExists(const std::string& path) {
  struct stat st;
  return StatOf(path, st) && S_ISREG(st.st_mode);
}

bool NonRegularFileExists(const std::string& path) {
  struct stat st;
  return StatOf(path, st) && !S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return StatOf(path, st) && S_ISDIR(st.st_mode);
}

std::string FullPath(const std::string& path) {
  return NormalisedAbsolute(IsAbsolutePath(path) ? path : CombinePath(CurrentFolder(), path));
}

std::vector<DirEntry> ListDirectory(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) ThrowLastError(path);
  std::vector<DirEntry> entries;
  errno = 0;
  while (struct dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool isDirectory = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      // A link to a folder lists as a folder, as a junction does on Windows.
      struct stat st;
      isDirectory = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    entries.push_back({name, isDirectory});
  }
  int error = errno;
  ::closedir(dir);
  if (error != 0) throw ErrorFromCode(error, path);
  return entries;
}

std::int64_t FileSize(const std::string& path) { return StatOrThrow(path).st_size; }

text::Ticks LastWriteTimeUtc(const std::string& path) { return TicksOf(StatOrThrow(path).st_mtim); }

void SetLastWriteTimeUtc(const std::string& path, text::Ticks utc) {
  text::Ticks sinceEpoch = utc - text::kUnixEpochTicks;
  text::Ticks seconds = sinceEpoch / text::kTicksPerSecond;
  text::Ticks rest = sinceEpoch % text::kTicksPerSecond;
  if (rest < 0) {
    rest += text::kTicksPerSecond;
    --seconds;
  }
  struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), long(rest * 100)}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) ThrowLastError(path);
}

void CreateDirectories(const std::string& path) {
  if (DirectoryExists(path)) return;
  CompoundFileStep step(FileStep::Create, path);
  std::string parent = ParentOf(path);
  if (!parent.empty() && parent != path) CreateDirectories(parent);
  if (::mkdir(path.c_str(), 0777) != 0 && !(errno == EEXIST && DirectoryExists(path))) ThrowLastError(path);
}

void RemoveDirectory(const std::string& path) {
  BeforeFileStep(FileStep::Delete, path);
  if (::rmdir(path.c_str()) != 0) ThrowLastError(path);
}

void DeleteFile(const std::string& path) {
  BeforeFileStep(FileStep::Delete, path);
  RefuseIfHeld(path);
  // A file nobody may write is what Windows calls read-only, and it refuses to delete those.
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0)
    throw ErrorFromCode(EACCES, path);
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) ThrowLastError(path);
}

void SetReadOnly(const std::string& path, bool readOnly) {
  mode_t mode = StatOrThrow(path).st_mode & 07777;
  mode = readOnly ? mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH) : mode | S_IWUSR;
  if (::chmod(path.c_str(), mode) != 0) ThrowLastError(path);
}

void DeleteTree(const std::string& path) {
  CompoundFileStep step(FileStep::Delete, path);
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return;
    ThrowLastError(path);
  }
  if (!S_ISDIR(st.st_mode)) {
    // A link (or a file) in place of the folder goes alone.
    if (::unlink(path.c_str()) != 0) ThrowLastError(path);
    return;
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) ThrowLastError(path);
  DeleteContents(fd, path);
  if (::rmdir(path.c_str()) != 0) ThrowLastError(path);
}

void CopyFileNoOverwrite(const std::string& from, const std::string& to) {
  CopyFile(from, to, Disposition::CreateNew);
}

void CopyFileOverwrite(const std::string& from, const std::string& to) {
  CopyFile(from, to, Disposition::CreateAlways);
}

void MoveNoOverwrite(const std::string& from, const std::string& to) {
  CompoundFileStep step(FileStep::Move, to);
  RefuseIfHeld(from);
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  int error = errno;
  struct stat st;
  if (error == EINVAL && ::lstat(from.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    // A file system without the flag: a hard link refuses an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0) ThrowLastError(to);
    if (::unlink(from.c_str()) != 0) ThrowLastError(from);
    return;
  }
  if (error == EXDEV && ::lstat(from.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    CopyFileNoOverwrite(from, to);
    DeleteFile(from);
    return;
  }
  throw ErrorFromCode(error, error == EEXIST ? to : from);
}

void MoveReplace(const std::string& from, const std::string& to) {
  BeforeFileStep(FileStep::Move, to);
  RefuseIfHeld(from);
  // Windows answers "access denied" for a target that is held this way.
  if (posix::HeldAgainstDelete(to)) throw ErrorFromCode(EACCES, to);
  if (::rename(from.c_str(), to.c_str()) != 0) ThrowLastError(from);
}

}  // namespace platform
