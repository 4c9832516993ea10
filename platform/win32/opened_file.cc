#include "platform/win32/opened_file.h"

#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/win32/wide_path.h"
#include "text/utf.h"

namespace platform::win32 {
namespace {

std::wstring FinalPathOf(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = ::GetFinalPathNameByHandleW(handle, path.data(), DWORD(path.size()), FILE_NAME_NORMALIZED);
    if (n == 0) return L"";
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(n);
  }
}

bool SameName(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) == CSTR_EQUAL;
}

// Wine follows a Unix symbolic link even when asked not to, and shows no
// reparse point for one to a file: only the handle's final path, which is the
// link's target, gives it away. Where that cannot be told, the open stands.
bool OpenedWhereNamed(HANDLE handle, const std::string& path) {
  const std::string full = FullPath(path);
  HANDLE parent = ::CreateFileW(WidePath(ParentOf(full)).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (parent == INVALID_HANDLE_VALUE) return true;
  std::wstring folder = FinalPathOf(parent);
  ::CloseHandle(parent);
  const std::wstring opened = FinalPathOf(handle);
  if (folder.empty() || opened.empty()) return true;
  if (folder.back() != L'\\') folder += L'\\';
  // The name as the folder lists it, were it given in its short form.
  std::wstring name = text::Widen(FileNameOf(full));
  std::wstring wide = WidePath(full);
  if (DWORD n = ::GetLongPathNameW(wide.c_str(), nullptr, 0)) {
    std::wstring longPath(n, L'\0');
    n = ::GetLongPathNameW(wide.c_str(), longPath.data(), n);
    if (n > 0 && n < longPath.size()) name = text::Widen(FileNameOf(text::Narrow(longPath.substr(0, n))));
  }
  return SameName(opened, folder + name);
}

}  // namespace

bool IsFileOfData(HANDLE handle) {
  if (::GetFileType(handle) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION info;
  return ::GetFileInformationByHandle(handle, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

Opened WhatIsOpen(HANDLE handle, const std::string& path) {
  if (::GetFileType(handle) != FILE_TYPE_DISK) return Opened::Other;
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle, &info)) return Opened::Other;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    FILE_ATTRIBUTE_TAG_INFO tag;
    if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) return Opened::Other;
    if (IsLinkTag(tag.ReparseTag)) return Opened::Link;
  }
  if (!OpenedWhereNamed(handle, path)) return Opened::Link;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return Opened::Folder;
  if (info.nNumberOfLinks > 1) return Opened::ManyNames;
  return Opened::PlainFile;
}

}  // namespace platform::win32
