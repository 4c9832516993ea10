#include "platform/win32/wide_path.h"

#include <windows.h>

#include "text/utf.h"

namespace platform::win32 {

std::wstring WidePath(const std::string& path) {
  std::wstring wide = text::Widen(path);
  // Leave room for the "\*" that a listing appends.
  if (wide.size() < MAX_PATH - 12 || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  // The prefix turns off normalisation, so normalise first.
  DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return wide;
  std::wstring full(n, L'\0');
  n = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  full.resize(n);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  if (full.size() >= 3 && full[1] == L':') return L"\\\\?\\" + full;
  return wide;
}

}  // namespace platform::win32
