/*
 * Gives the process, machine, user, environment and clock facts of the running Windows system.
 * Wide-string answers go to UTF-8 through text::Narrow, and UTF-8 arguments go to UTF-16 through
 * text::Widen. Times cross the boundary as text::Ticks: TicksOf and FileTimeOf only shift a
 * FILETIME count by text::kWindowsEpochTicks without scaling, so one tick is one FILETIME unit.
 * The name and GUID calls throw through the platform error helpers when they fail, while
 * ToLocalTime falls back to its input.
 */
#include <windows.h>
#include <objbase.h>
#define SECURITY_WIN32
#include <secext.h>

#include <cstdio>

#include "platform/error.h"
#include "platform/system.h"
#include "text/utf.h"

namespace platform {
namespace {


text::Ticks TicksOf(const FILETIME& t) {
  ULARGE_INTEGER u;
  u.LowPart = t.dwLowDateTime;
  u.HighPart = t.dwHighDateTime;
  return text::kWindowsEpochTicks + text::Ticks(u.QuadPart);
}

FILETIME FileTimeOf(text::Ticks ticks) {
  ULARGE_INTEGER u;
  // Inverse of TicksOf: the count since the Windows epoch is split into the low and high halves
  // that a FILETIME holds.
  u.QuadPart = ULONGLONG(ticks - text::kWindowsEpochTicks);
  return FILETIME{u.LowPart, u.HighPart};
}

}  // namespace

int ProcessId() { return int(::GetCurrentProcessId()); }

std::string MachineName() {
  wchar_t buffer[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD n = MAX_COMPUTERNAME_LENGTH + 1;
  // On success n holds the name's length without its terminator, which is why it bounds the view.
  if (!::GetComputerNameW(buffer, &n)) ThrowLastError("GetComputerNameW");
  return text::Narrow(std::wstring_view(buffer, n));
}

std::string UserName() {
  // "DOMAIN\user"; the plain logon name where the domain form is unavailable.
  wchar_t buffer[512];
  ULONG n = 512;
  std::wstring name;
  if (::GetUserNameExW(NameSamCompatible, buffer, &n)) {
    name.assign(buffer, n);
  } else {
    DWORD m = 512;
    if (!::GetUserNameW(buffer, &m)) ThrowLastError("GetUserNameW");
    // Unlike GetUserNameExW, GetUserNameW counts the terminating null in m, hence m - 1.
    name.assign(buffer, m > 0 ? m - 1 : 0);
  }
  std::size_t slash = name.find(L'\\');
  return text::Narrow(slash == std::wstring::npos ? name : name.substr(slash + 1));
}

std::string NewGuid() {
  GUID g;
  HRESULT hr = ::CoCreateGuid(&g);
  if (FAILED(hr)) throw ErrorFromCode(long(HRESULT_CODE(hr)), "CoCreateGuid");
  // 32 lower-case hex digits with no dashes, plus the terminator.
  char out[33];
  std::snprintf(out, sizeof out, "%08lx%04x%04x%02x%02x%02x%02x%02x%02x%02x%02x", (unsigned long)g.Data1,
                g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5],
                g.Data4[6], g.Data4[7]);
  return out;
}

std::optional<std::string> GetEnv(const std::string& name) {
  std::wstring wide = text::Widen(name);
  std::wstring value(256, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    // The last error is cleared just before this call so that a zero result can be told apart:
    // not-found gives nullopt, and anything else is read as a variable that exists but is empty.
    DWORD n = ::GetEnvironmentVariableW(wide.c_str(), value.data(), DWORD(value.size()));
    if (n == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    // A result smaller than the buffer is the copied length. Otherwise it is the size needed with
    // its terminator: a 300-character value returns 301, the buffer grows to 301 and the next pass
    // returns 300.
    if (n < value.size()) {
      value.resize(n);
      return text::Narrow(value);
    }
    value.resize(n);
  }
}

void SetEnv(const std::string& name, const std::string& value) {
  if (!::SetEnvironmentVariableW(text::Widen(name).c_str(), text::Widen(value).c_str())) ThrowLastError(name);
}

text::Ticks UtcNow() {
  FILETIME now;
  ::GetSystemTimePreciseAsFileTime(&now);
  return TicksOf(now);
}

text::Ticks ToLocalTime(text::Ticks utc) {
  // SYSTEMTIME keeps only milliseconds: take the offset, keep the ticks.
  FILETIME whole = FileTimeOf(utc - utc % 10'000);
  SYSTEMTIME utcTime, localTime;
  FILETIME local;
  if (!::FileTimeToSystemTime(&whole, &utcTime) || !::SystemTimeToTzSpecificLocalTime(nullptr, &utcTime, &localTime) ||
      !::SystemTimeToFileTime(&localTime, &local))
    return utc;
  // The local offset taken at the millisecond-exact time is added to the full value: for a utc
  // ending in ...2345 ticks, whole drops those 2345 and the sum brings them back.
  return utc + (TicksOf(local) - TicksOf(whole));
}

}  // namespace platform
