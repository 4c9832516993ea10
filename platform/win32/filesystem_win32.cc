/*
 * Implements the platform's path queries and file system changes with Win32 calls on UTF-16 paths
 * from win32::WidePath. Queries answer false rather than throw when a path names nothing or holds
 * a NUL. Changes throw PlatformError made from the last error and the path to blame. Each change
 * first reports a FileStep: single calls through BeforeFileStep, and calls made of several system
 * calls through a CompoundFileStep held for the whole call. Deleting recurses through real folders
 * only; a link or junction is removed as an entry and never entered.
 */
#include <windows.h>

#include <optional>
#include <string_view>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/file_steps.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/win32/device_path.h"
#include "platform/win32/opened_file.h"
#include "platform/win32/wide_path.h"
#include "text/utf.h"

namespace platform {
namespace {

// FILETIME counts 100 ns from 1601-01-01.

// A path holding NUL names no file: the call would see only the part before it.
DWORD AttributesOf(const std::string& path) {
  // Without this check, "a\0b" would be looked up as "a".
  if (path.find('\0') != std::string::npos) return INVALID_FILE_ATTRIBUTES;
  return ::GetFileAttributesW(win32::WidePath(path).c_str());
}

WIN32_FILE_ATTRIBUTE_DATA AttributeDataOrThrow(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  // On failure, this throws with the last error.
  if (!::GetFileAttributesExW(win32::WidePath(path).c_str(), GetFileExInfoStandard, &data)) ThrowLastError(path);
  return data;
}

// Whether `path` leads to a device by its text alone; none when it names
// nothing (a NUL in it, or no full form to be had).
std::optional<bool> NamesADevice(const std::string& path) {
  // FullPath keeps a NUL and what follows it, so the check comes first.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  try {
    return win32::NamesADevice(FullPath(path));
  } catch (const PlatformError&) {
    return std::nullopt;
  }
}

// Either the item itself is missing or a folder on the way to it is.
bool IsMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Deletes one file, clearing a read-only attribute that would refuse it.
void DeleteOne(const std::wstring& wide, const std::string& path) {
  // Only an access denial on a read-only file is retried, after the attribute is cleared.
  // Otherwise, or when the retry fails, the first error is thrown.
  if (::DeleteFileW(wide.c_str())) return;
  DWORD error = ::GetLastError();
  if (error == ERROR_ACCESS_DENIED) {
    DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        ::SetFileAttributesW(wide.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY)) &&
        ::DeleteFileW(wide.c_str()))
      return;
  }
  throw ErrorFromCode(long(error), path);
}

void RemoveFolder(const std::wstring& wide, const std::string& path) {
  if (!::RemoveDirectoryW(wide.c_str())) ThrowLastError(path);
}

// `path` is a real folder (no reparse point).
void DeleteContents(const std::string& path) {
  WIN32_FIND_DATAW found;
  // Every child is listed and the search closed before anything is deleted.
  std::wstring pattern = win32::WidePath(CombinePath(path, "*"));
  HANDLE find = ::FindFirstFileW(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) ThrowLastError(path);
  struct Child {
    std::string path;
    DWORD attributes;
  };
  std::vector<Child> children;
  do {
    std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    children.push_back({CombinePath(path, text::Narrow(name)), found.dwFileAttributes});
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
  for (const Child& child : children) {
    std::wstring wide = win32::WidePath(child.path);
    bool isFolder = child.attributes & FILE_ATTRIBUTE_DIRECTORY;
    // Real folders are emptied depth first and then removed.
    if (isFolder && !(child.attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      DeleteContents(child.path);
      RemoveFolder(wide, child.path);
    } else if (isFolder) {
      RemoveFolder(wide, child.path);  // a junction or folder link: the link only
    } else {
      // Files, file links among them, go through DeleteOne; a link is deleted as a name and its
      // target stays.
      DeleteOne(wide, child.path);
    }
  }
}

// The error names `to` when the target already exists, and `from` otherwise.
void Move(const std::string& from, const std::string& to, DWORD flags) {
  BeforeFileStep(FileStep::Move, to);
  if (!::MoveFileExW(win32::WidePath(from).c_str(), win32::WidePath(to).c_str(), flags)) {
    DWORD error = ::GetLastError();
    throw ErrorFromCode(long(error), error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? to : from);
  }
}

// A copy that a test's hook cut short keeps the first half of its bytes.
void CutShort(const std::string& to) {
  // Opens the finished copy, seeks to half its size and cuts there; a 10-byte copy keeps 5 bytes.
  File copy = File::Open(to, Access::Write, Share::None, Disposition::OpenExisting);
  copy.Seek(copy.Size() / 2);
  copy.Truncate();
  copy.Close();
}

void Copy(const std::string& from, const std::string& to, BOOL failIfExists) {
  // The step spans the whole copy. CopyCutShort is read before copying, and the copy is cut only
  // after CopyFileW succeeded.
  CompoundFileStep step(FileStep::Copy, to);
  const bool cutShort = CopyCutShort();
  if (!::CopyFileW(win32::WidePath(from).c_str(), win32::WidePath(to).c_str(), failIfExists)) {
    DWORD error = ::GetLastError();
    if (error == ERROR_ACCESS_DENIED) {
      // Which side refused it: the source's read, or the copy's write.
      HANDLE source = ::CreateFileW(win32::WidePath(from).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
      // If the source cannot be opened for reading, its own error is thrown as a read failure;
      // otherwise the denial is laid on the copy.
      if (source == INVALID_HANDLE_VALUE) throw ErrorFromCode(long(::GetLastError()), from).AsRead();
      ::CloseHandle(source);
      throw ErrorFromCode(long(error), to);
    }
    throw ErrorFromCode(long(error), error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? to : from);
  }
  if (cutShort) CutShort(to);
}

}  // namespace

// True for anything that has attributes: files, folders and links.
bool Exists(const std::string& path) { return AttributesOf(path) != INVALID_FILE_ATTRIBUTES; }

bool NonRegularFileExists(const std::string& path) {
  const std::optional<bool> device = NamesADevice(path);
  if (!device) return false;
  // A device name counts at once. Otherwise anything that exists without being a regular file
  // counts, a folder among them. A path with a NUL or with no full form gives false.
  return *device || (Exists(path) && !RegularFileExists(path));
}

bool IsLink(const std::string& path) {
  // A name with no attributes is answered before any open is tried.
  if (AttributesOf(path) == INVALID_FILE_ATTRIBUTES) return false;
  HANDLE handle = ::CreateFileW(win32::WidePath(path).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const win32::Opened opened = win32::WhatIsOpen(handle, path);
  ::CloseHandle(handle);
  // Both a reparse point and Opened::ManyNames count as links here.
  return opened == win32::Opened::Link || opened == win32::Opened::ManyNames;
}

bool FileExists(const std::string& path) {
  DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool RegularFileExists(const std::string& path) {
  // A NUL or a path with no full form falls to true here, so it is answered false.
  if (NamesADevice(path).value_or(true)) return false;
  // Devices and pipes that the name alone does not give away (those of the
  // host under Wine) have no attribute data.
  WIN32_FILE_ATTRIBUTE_DATA data;
  const std::wstring wide = win32::WidePath(path);
  if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return false;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  // A file without a reparse point is regular from its attributes alone.
  if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
  // A link may lead to a device. Asking for no access neither reads it nor
  // waits for it, nor meets another opener's sharing.
  HANDLE handle = ::CreateFileW(wide.c_str(), /*access=*/0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  // Without FILE_FLAG_OPEN_REPARSE_POINT the open follows the link, so the type is the target's;
  // only FILE_TYPE_DISK counts.
  const bool disk = ::GetFileType(handle) == FILE_TYPE_DISK;
  ::CloseHandle(handle);
  return disk;
}

bool DirectoryExists(const std::string& path) {
  DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string FullPath(const std::string& path) {
  // The call stops at a NUL; what follows it stays, so the path still names no file.
  if (std::size_t nul = path.find('\0'); nul != std::string::npos)
    return (nul == 0 ? FullPath(".") + "\\" : FullPath(path.substr(0, nul))) + path.substr(nul);
  std::wstring wide = text::Widen(path);
  // This call returns the size including the terminator; the second call returns the length
  // without it.
  DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) ThrowLastError(path);
  std::wstring full(n, L'\0');
  n = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (n == 0) ThrowLastError(path);
  full.resize(n);
  return text::Narrow(full);
}

std::vector<DirEntry> ListDirectory(const std::string& path) {
  WIN32_FIND_DATAW found;
  HANDLE find = ::FindFirstFileW(win32::WidePath(CombinePath(path, "*")).c_str(), &found);
  std::vector<DirEntry> entries;
  if (find == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    // A search that finds nothing in an existing folder gives an empty list, not an error.
    if (error == ERROR_FILE_NOT_FOUND && DirectoryExists(path)) return entries;  // an empty drive root
    throw ErrorFromCode(long(error), path);
  }
  do {
    std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    entries.push_back({text::Narrow(name), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (::FindNextFileW(find, &found));
  // The code from the failed FindNextFileW tells the end of the list from a real failure; it is
  // read before FindClose can replace it.
  DWORD error = ::GetLastError();
  ::FindClose(find);
  if (error != ERROR_NO_MORE_FILES) throw ErrorFromCode(long(error), path);
  return entries;
}

std::int64_t FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = AttributeDataOrThrow(path);
  // The size arrives as two 32-bit halves, high and low.
  return (std::int64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

text::Ticks LastWriteTimeUtc(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = AttributeDataOrThrow(path);
  ULARGE_INTEGER t;
  t.LowPart = data.ftLastWriteTime.dwLowDateTime;
  t.HighPart = data.ftLastWriteTime.dwHighDateTime;
  return text::kWindowsEpochTicks + text::Ticks(t.QuadPart);
}

void SetLastWriteTimeUtc(const std::string& path, text::Ticks utc) {
  // Backup semantics lets the same call open a folder.
  HANDLE h = ::CreateFileW(win32::WidePath(path).c_str(), FILE_WRITE_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) ThrowLastError(path);
  ULARGE_INTEGER t;
  t.QuadPart = ULONGLONG(utc - text::kWindowsEpochTicks);
  FILETIME written{t.LowPart, t.HighPart};
  BOOL ok = ::SetFileTime(h, nullptr, nullptr, &written);
  // The error is taken before CloseHandle, which may replace it.
  DWORD error = ::GetLastError();
  ::CloseHandle(h);
  if (!ok) throw ErrorFromCode(long(error), path);
}

void CreateDirectories(const std::string& path) {
  // An existing folder returns before any step is reported. Parents are created first, climbing
  // until ParentOf gives an empty string or the path itself, as at a root.
  if (DirectoryExists(path)) return;
  CompoundFileStep step(FileStep::Create, path);
  std::string parent = ParentOf(path);
  if (!parent.empty() && parent != path) CreateDirectories(parent);
  if (!::CreateDirectoryW(win32::WidePath(path).c_str(), nullptr)) {
    DWORD error = ::GetLastError();
    // A folder that appeared meanwhile counts as success, but a file at that name still throws.
    if (error == ERROR_ALREADY_EXISTS && DirectoryExists(path)) return;
    throw ErrorFromCode(long(error), path);
  }
}

void RemoveDirectory(const std::string& path) {
  BeforeFileStep(FileStep::Delete, path);
  RemoveFolder(win32::WidePath(path), path);
}

// A missing file, or a missing folder on the way to it, is not an error. Unlike DeleteOne, a
// read-only attribute is not cleared.
void DeleteFile(const std::string& path) {
  BeforeFileStep(FileStep::Delete, path);
  if (::DeleteFileW(win32::WidePath(path).c_str())) return;
  DWORD error = ::GetLastError();
  if (!IsMissing(error)) throw ErrorFromCode(long(error), path);
}

void SetReadOnly(const std::string& path, bool readOnly) {
  std::wstring wide = win32::WidePath(path);
  DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) ThrowLastError(path);
  DWORD wanted = readOnly ? attributes | FILE_ATTRIBUTE_READONLY : attributes & ~DWORD(FILE_ATTRIBUTE_READONLY);
  // For example, clearing read-only on a file with no other attribute leaves 0, which becomes
  // FILE_ATTRIBUTE_NORMAL.
  if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;  // 0 would mean "leave as it is"
  if (wanted != attributes && !::SetFileAttributesW(wide.c_str(), wanted)) ThrowLastError(path);
}

// A missing path counts as success. A file or file link is deleted alone. A folder link or
// junction is removed without being entered, and a real folder is emptied first.
void DeleteTree(const std::string& path) {
  CompoundFileStep step(FileStep::Delete, path);
  DWORD attributes = AttributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = ::GetLastError();
    if (IsMissing(error)) return;
    throw ErrorFromCode(long(error), path);
  }
  std::wstring wide = win32::WidePath(path);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return DeleteOne(wide, path);
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) DeleteContents(path);
  RemoveFolder(wide, path);
}

void CopyFileNoOverwrite(const std::string& from, const std::string& to) { Copy(from, to, TRUE); }

void CopyFileOverwrite(const std::string& from, const std::string& to) { Copy(from, to, FALSE); }

// MOVEFILE_COPY_ALLOWED lets a move across volumes copy and then delete. Without
// MOVEFILE_REPLACE_EXISTING, an existing target makes the move fail.
void MoveNoOverwrite(const std::string& from, const std::string& to) { Move(from, to, MOVEFILE_COPY_ALLOWED); }

void MoveReplace(const std::string& from, const std::string& to) {
  // Write-through returns only once the move has been flushed to disk.
  Move(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

}  // namespace platform
