/*
 * Finds standard Windows folders as narrowed paths, throwing on failure. Known folders come from
 * the shell, made if absent; the temp, program and current folders come from calls that fill a
 * caller buffer, which GrowingCall retries until the answer fits.
 */
#include <windows.h>
#include <shlobj.h>

#include "platform/error.h"
#include "platform/folders.h"
#include "text/utf.h"

namespace platform {
namespace {

std::string KnownFolder(REFKNOWNFOLDERID id, const char* name) {
  wchar_t* path = nullptr;
  HRESULT hr = ::SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path);
  if (FAILED(hr)) {
    ::CoTaskMemFree(path);
    throw ErrorFromCode(long(HRESULT_CODE(hr)), name);
  }
  std::string folder = text::Narrow(path);
  ::CoTaskMemFree(path);
  return folder;
}

// Calls `get(buffer, size)` with a growing buffer until the answer fits.
template <typename Get>
std::wstring GrowingCall(Get get) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = get(buffer.data(), DWORD(buffer.size()));
    if (n == 0) return {};
    // A fitting answer is the length without its terminator, and a too-long one reports at least
    // the buffer size: a 300-character path first gives 301 against 260, so 520 is tried and
    // returns 300.
    if (n < buffer.size()) {
      buffer.resize(n);
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::string RoamingAppDataFolder() { return KnownFolder(FOLDERID_RoamingAppData, "RoamingAppData"); }

std::string LocalAppDataFolder() { return KnownFolder(FOLDERID_LocalAppData, "LocalAppData"); }

std::string TempFolder() {
  std::wstring path = GrowingCall([](wchar_t* b, DWORD n) { return ::GetTempPathW(n, b); });
  if (path.empty()) ThrowLastError("GetTempPathW");
  // Drops a trailing backslash, except on a root such as C:\.
  if (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return text::Narrow(path);
}

std::string ProgramFolder() {
  std::wstring path = GrowingCall([](wchar_t* b, DWORD n) { return ::GetModuleFileNameW(nullptr, b, n); });
  if (path.empty()) ThrowLastError("GetModuleFileNameW");
  std::size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return text::Narrow(path);
  return text::Narrow(path.substr(0, slash == 2 && path[1] == L':' ? 3 : slash));
}

std::string CurrentFolder() {
  std::wstring path = GrowingCall([](wchar_t* b, DWORD n) { return ::GetCurrentDirectoryW(n, b); });
  if (path.empty()) ThrowLastError("GetCurrentDirectoryW");
  return text::Narrow(path);
}

}  // namespace platform
