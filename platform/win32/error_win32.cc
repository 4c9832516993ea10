/*
 * Maps Windows error codes to message text and error kinds, and builds PlatformError from the
 * thread's last error code.
 */
#include <windows.h>

#include "platform/error.h"
#include "text/utf.h"

namespace platform {

std::string SystemMessage(long code) {
  wchar_t* text = nullptr;
  DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      DWORD(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // The system allocates the buffer, which LocalFree releases. A code with no message gives text
  // such as "Error 12345".
  if (n == 0 || text == nullptr) return "Error " + std::to_string(code);
  std::wstring wide(text, n);
  ::LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ')) wide.pop_back();
  return text::Narrow(wide);
}

// Only the codes listed here name a kind that a caller can test; every other code falls to
// ErrorKind::Other.
ErrorKind KindOfCode(long code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ErrorKind::NotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return ErrorKind::AccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return ErrorKind::SharingViolation;
    default:
      return ErrorKind::Other;
  }
}

bool IsDiskFullCode(long code) { return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL; }
bool IsAlreadyExistsCode(long code) { return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS; }
PlatformError MissingFileError(const std::string& path) { return ErrorFromCode(ERROR_FILE_NOT_FOUND, path); }

// This must run straight after the failing call, before any other call can replace the last error.
void ThrowLastError(const std::string& subject) { throw ErrorFromCode(long(::GetLastError()), subject); }

}  // namespace platform
