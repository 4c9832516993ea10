/*
 * Tells whether a file or folder belongs to someone other than the running user by comparing its
 * owner SID with the process token's user. Any failure to open, read or identify the owner answers
 * false.
 */
#include <windows.h>
#include <aclapi.h>

#include <vector>

#include "platform/filesystem.h"
#include "platform/win32/wide_path.h"

namespace platform {
namespace {

// The user this process runs as, or none.
std::vector<BYTE> CurrentUser() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> user(size);
  const bool ok = size > 0 && ::GetTokenInformation(token, TokenUser, user.data(), size, &size);
  ::CloseHandle(token);
  if (!ok) return {};
  return user;
}

}  // namespace

bool OwnedByAnotherUser(const std::string& path) {
  // FILE_FLAG_OPEN_REPARSE_POINT reads the owner of a link itself, not of its target.
  HANDLE handle = ::CreateFileW(win32::WidePath(path).c_str(), READ_CONTROL,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // owner points into descriptor, which is freed only after the comparison.
  const DWORD got = ::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                                      nullptr, nullptr, &descriptor);
  ::CloseHandle(handle);
  if (got != ERROR_SUCCESS) return false;
  std::vector<BYTE> user = CurrentUser();
  bool other = false;
  if (!user.empty() && owner != nullptr && ::IsValidSid(owner)) {
    // me points into the buffer of user, so that vector must live as long as me is used.
    PSID me = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    // A file an elevated process made belongs to the administrators.
    other = !::EqualSid(owner, me) && !::IsWellKnownSid(owner, WinBuiltinAdministratorsSid);
  }
  ::LocalFree(descriptor);
  return other;
}

}  // namespace platform
