#include <windows.h>

#include <utility>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/file_steps.h"
#include "platform/filesystem.h"
#include "platform/win32/device_path.h"
#include "platform/win32/opened_file.h"
#include "platform/win32/wide_path.h"

namespace platform {

File File::Open(const std::string& path, Access access, Share share, Disposition disposition, bool deletable) {
  return OpenWith(path, access, share, disposition, deletable, Takes::Anything);
}

File File::OpenRefusingLinks(const std::string& path, Access access, Share share, Disposition disposition,
                             bool deletable) {
  return OpenWith(path, access, share, disposition, deletable, Takes::PlainFileOfOneName);
}

File File::OpenRegularForReading(const std::string& path, Share share) {
  // A port or a pipe is not opened at all: the open alone may wait for it or
  // connect to it. Only the text tells, so nothing is asked of the name.
  if (win32::NamesADevice(FullPath(path))) throw NotRegularFileError(path);
  return OpenWith(path, Access::Read, share, Disposition::OpenExisting, /*deletable=*/false, Takes::RegularFile);
}

File File::OpenWith(const std::string& path, Access access, Share share, Disposition disposition, bool deletable,
                    Takes takes) {
  if (disposition != Disposition::OpenExisting) BeforeFileStep(FileStep::Create, path);
  const bool refuseLinks = takes == Takes::PlainFileOfOneName;
  DWORD desired = access == Access::Read    ? GENERIC_READ
                  : access == Access::Write ? GENERIC_WRITE
                                            : GENERIC_READ | GENERIC_WRITE;
  if (deletable) desired |= DELETE;
  DWORD shareFlags = (Has(share, Share::Read) ? FILE_SHARE_READ : 0) |
                     (Has(share, Share::Write) ? FILE_SHARE_WRITE : 0) |
                     (Has(share, Share::Delete) ? FILE_SHARE_DELETE : 0);
  // What is to be refused is cut only once it is known not to be.
  const bool truncate = refuseLinks && disposition == Disposition::CreateAlways;
  DWORD creation = disposition == Disposition::OpenExisting ? OPEN_EXISTING
                   : disposition == Disposition::CreateNew  ? CREATE_NEW
                   : disposition == Disposition::CreateAlways && !truncate ? CREATE_ALWAYS
                                                                          : OPEN_ALWAYS;
  DWORD flags = FILE_ATTRIBUTE_NORMAL | (refuseLinks ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  HANDLE h = ::CreateFileW(win32::WidePath(path).c_str(), desired, shareFlags, nullptr, creation, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    // A folder, a junction among them, refuses an open for its data.
    if (error == ERROR_ACCESS_DENIED && takes != Takes::Anything && DirectoryExists(path))
      throw refuseLinks ? LinkOrSpecialFileError(path) : NotRegularFileError(path);
    PlatformError failed = ErrorFromCode(long(error), path);
    throw access == Access::Read ? failed.AsRead() : failed;
  }
  File file;
  file.path_ = path;
  file.handle_ = h;
  if (refuseLinks && win32::WhatIsOpen(h, path) != win32::Opened::PlainFile) throw LinkOrSpecialFileError(path);
  if (takes == Takes::RegularFile && !win32::IsFileOfData(h)) throw NotRegularFileError(path);
  if (truncate && !::SetEndOfFile(h)) ThrowLastError(path);
  return file;
}

File::File(File&& other) noexcept : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, nullptr)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    path_ = std::move(other.path_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

File::~File() { Close(); }

bool File::IsOpen() const { return handle_ != nullptr; }

std::size_t File::Read(void* buffer, std::size_t size) {
  DWORD chunk = size > 0x40000000 ? 0x40000000 : DWORD(size);
  DWORD n = 0;
  if (!::ReadFile(handle_, buffer, chunk, &n, nullptr)) throw ErrorFromCode(long(::GetLastError()), path_).AsRead();
  return n;
}

void File::Write(const void* data, std::size_t size) {
  BeforeFileStep(FileStep::Write, path_);
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    DWORD chunk = size > 0x40000000 ? 0x40000000 : DWORD(size);
    DWORD n = 0;
    if (!::WriteFile(handle_, p, chunk, &n, nullptr)) ThrowLastError(path_);
    p += n;
    size -= n;
  }
}

void File::Seek(std::int64_t offset) {
  LARGE_INTEGER to;
  to.QuadPart = offset;
  if (!::SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN)) ThrowLastError(path_);
}

void File::Truncate() {
  BeforeFileStep(FileStep::Write, path_);
  if (!::SetEndOfFile(handle_)) ThrowLastError(path_);
}

void File::Flush() {
  if (!::FlushFileBuffers(handle_)) ThrowLastError(path_);
}

std::int64_t File::Size() const {
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(handle_, &size)) ThrowLastError(path_);
  return size.QuadPart;
}

void File::Close() {
  if (handle_ != nullptr) ::CloseHandle(std::exchange(handle_, nullptr));
}

bool File::DeleteAndClose() noexcept {
  if (handle_ == nullptr) return false;
  try {
    BeforeFileStep(FileStep::Delete, path_);
  } catch (...) {
    Close();
    return false;
  }
  // POSIX semantics take the name away at once; where the system lacks them
  // the name goes when the handle closes, and opens in between are refused.
  struct DispositionEx {
    ULONG Flags;
  } posixDelete{0x1 /*delete*/ | 0x2 /*POSIX semantics*/};
  bool marked = ::SetFileInformationByHandle(handle_, FILE_INFO_BY_HANDLE_CLASS(21) /*FileDispositionInfoEx*/,
                                             &posixDelete, sizeof posixDelete);
  if (!marked) {
    FILE_DISPOSITION_INFO classic{TRUE};
    marked = ::SetFileInformationByHandle(handle_, FileDispositionInfo, &classic, sizeof classic);
  }
  Close();
  return marked;
}

}  // namespace platform
