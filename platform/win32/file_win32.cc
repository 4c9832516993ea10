/*
 * Implements platform::File over a Win32 handle. Every open goes through OpenWith, which maps
 * Access, Share and Disposition onto CreateFileW. It then checks what was opened against the Takes
 * rule and throws before returning on a mismatch. A File owns handle_ and path_: a move leaves the
 * source with a null handle, and Close or the destructor releases a handle once. Writing,
 * truncating, creating and deleting first call BeforeFileStep with their step and path.
 */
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

// Takes::Anything skips the checks on what was opened.
File File::Open(const std::string& path, Access access, Share share, Disposition disposition, bool deletable) {
  return OpenWith(path, access, share, disposition, deletable, Takes::Anything);
}

File File::OpenRegularForReading(const std::string& path, Share share) {
  // A port or a pipe is not opened at all: the open alone may wait for it or
  // connect to it. Only the text tells, so nothing is asked of the name.
  if (win32::NamesADevice(FullPath(path))) throw NotRegularFileError(path);
  return OpenWith(path, Access::Read, share, Disposition::OpenExisting, /*deletable=*/false, Takes::RegularFile);
}

File File::OpenWith(const std::string& path, Access access, Share share, Disposition disposition, bool deletable,
                    Takes takes) {
  // Only a creating disposition reports a Create step; opening an existing file reports none.
  if (disposition != Disposition::OpenExisting) BeforeFileStep(FileStep::Create, path);
  // Refusing links opens the reparse point itself instead of its target, so WhatIsOpen below sees
  // the link.
  const bool refuseLinks = takes == Takes::PlainFileOfOneName;
  DWORD desired = access == Access::Read    ? GENERIC_READ
                  : access == Access::Write ? GENERIC_WRITE
                                            : GENERIC_READ | GENERIC_WRITE;
  // DELETE access is what SetFileInformationByHandle needs when DeleteAndClose marks the file
  // through this handle.
  if (deletable) desired |= DELETE;
  DWORD shareFlags = (Has(share, Share::Read) ? FILE_SHARE_READ : 0) |
                     (Has(share, Share::Write) ? FILE_SHARE_WRITE : 0) |
                     (Has(share, Share::Delete) ? FILE_SHARE_DELETE : 0);
  // Any disposition not named here maps to OPEN_ALWAYS.
  DWORD creation = disposition == Disposition::OpenExisting ? OPEN_EXISTING
                   : disposition == Disposition::CreateNew  ? CREATE_NEW
                   : disposition == Disposition::CreateAlways ? CREATE_ALWAYS
                                                              : OPEN_ALWAYS;
  DWORD flags = FILE_ATTRIBUTE_NORMAL | (refuseLinks ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  HANDLE h = ::CreateFileW(win32::WidePath(path).c_str(), desired, shareFlags, nullptr, creation, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    // A folder, a junction among them, refuses an open for its data.
    if (error == ERROR_ACCESS_DENIED && takes != Takes::Anything && DirectoryExists(path))
      throw refuseLinks ? LinkOrSpecialFileError(path) : NotRegularFileError(path);
    // A failed open for reading is marked as a read failure with AsRead; others keep the plain
    // error.
    PlatformError failed = ErrorFromCode(long(error), path);
    throw access == Access::Read ? failed.AsRead() : failed;
  }
  File file;
  file.path_ = path;
  file.handle_ = h;
  // file already owns the handle, so a throw here closes it through the destructor.
  if (refuseLinks && win32::WhatIsOpen(h, path) != win32::Opened::PlainFile) throw LinkOrSpecialFileError(path);
  if (takes == Takes::RegularFile && !win32::IsFileOfData(h)) throw NotRegularFileError(path);
  return file;
}

// The moved-from File keeps a null handle, so its destructor closes nothing.
File::File(File&& other) noexcept : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, nullptr)) {}

// A self-move does nothing; otherwise this object's own handle is closed before it takes the
// other's.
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
  // ReadFile takes a DWORD count, so one call reads at most 0x40000000 bytes (1 GiB). A caller
  // sees a short count and reads again; 0 means end of file.
  DWORD chunk = size > 0x40000000 ? 0x40000000 : DWORD(size);
  DWORD n = 0;
  if (!::ReadFile(handle_, buffer, chunk, &n, nullptr)) throw ErrorFromCode(long(::GetLastError()), path_).AsRead();
  return n;
}

void File::Write(const void* data, std::size_t size) {
  BeforeFileStep(FileStep::Write, path_);
  const char* p = static_cast<const char*>(data);
  // Writes in pieces of at most 1 GiB, advancing by what each call reports, so 3 GiB takes at
  // least three calls.
  while (size > 0) {
    DWORD chunk = size > 0x40000000 ? 0x40000000 : DWORD(size);
    DWORD n = 0;
    if (!::WriteFile(handle_, p, chunk, &n, nullptr)) ThrowLastError(path_);
    p += n;
    size -= n;
  }
}

// The offset counts from the start of the file; the next Read or Write begins there.
void File::Seek(std::int64_t offset) {
  LARGE_INTEGER to;
  to.QuadPart = offset;
  if (!::SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN)) ThrowLastError(path_);
}

// Cuts the file at the current position, so the caller seeks first, as CutShort does.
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

text::Ticks File::LastWriteTimeUtc() const {
  FILETIME written;
  if (!::GetFileTime(handle_, nullptr, nullptr, &written)) ThrowLastError(path_);
  ULARGE_INTEGER t;
  t.LowPart = written.dwLowDateTime;
  t.HighPart = written.dwHighDateTime;
  // The raw file time is added to kWindowsEpochTicks, so the two clocks share a unit and differ
  // only in their origin.
  return text::kWindowsEpochTicks + text::Ticks(t.QuadPart);
}

void File::SetLastWriteTimeUtc(text::Ticks utc) {
  ULARGE_INTEGER t;
  // This is the inverse of LastWriteTimeUtc.
  t.QuadPart = ULONGLONG(utc - text::kWindowsEpochTicks);
  FILETIME written{t.LowPart, t.HighPart};
  if (!::SetFileTime(handle_, nullptr, nullptr, &written)) ThrowLastError(path_);
}

// Opens the name without following a final link and compares the volume and file index with this
// handle. It is true only when the name leads to this very file and is not itself a link.
bool File::IsAt(const std::string& path) const {
  HANDLE named = ::CreateFileW(win32::WidePath(path).c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION theirs, mine;
  const bool known = ::GetFileInformationByHandle(named, &theirs) && ::GetFileInformationByHandle(handle_, &mine);
  const bool link = known && win32::WhatIsOpen(named, path) == win32::Opened::Link;
  ::CloseHandle(named);
  // Wine gives some handles no volume serial number: the volumes are then
  // told apart by the serial only where both have one.
  const bool sameVolume = theirs.dwVolumeSerialNumber == mine.dwVolumeSerialNumber ||
                          theirs.dwVolumeSerialNumber == 0 || mine.dwVolumeSerialNumber == 0;
  // When either query failed, known is false and the contents of theirs and mine do not matter.
  return known && !link && sameVolume && theirs.nFileIndexHigh == mine.nFileIndexHigh &&
         theirs.nFileIndexLow == mine.nFileIndexLow;
}

// A second call finds a null handle and does nothing.
void File::Close() {
  if (handle_ != nullptr) ::CloseHandle(std::exchange(handle_, nullptr));
}

// Returns true only when the file was marked for deletion. The handle closes on every path,
// including when BeforeFileStep throws.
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
  // When the extended class is refused, the classic disposition is tried instead; both need the
  // DELETE access that Open grants when deletable is set.
  if (!marked) {
    FILE_DISPOSITION_INFO classic{TRUE};
    marked = ::SetFileInformationByHandle(handle_, FileDispositionInfo, &classic, sizeof classic);
  }
  Close();
  return marked;
}

}  // namespace platform
