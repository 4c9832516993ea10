/*
 * Converts text between UTF-8 and the process's ANSI code page, and asks the file system for a
 * path's short form. Every conversion passes through UTF-16: text::Widen feeds WideCharToMultiByte
 * on the way out, and WideFromAnsi feeds text::Narrow on the way back. ToAnsi returns nothing
 * unless the ANSI bytes read back as the very same text, while ToAnsiBestFit keeps whatever
 * substitutes the code page picks.
 */
#include <windows.h>

#include "platform/ansi.h"
#include "platform/error.h"
#include "platform/win32/wide_path.h"
#include "text/utf.h"

namespace platform {
namespace {

// Measures first, then fills a string of that size. Empty input, or a failure such as a byte
// invalid in the code page when MB_ERR_INVALID_CHARS is set, gives an empty string.
std::wstring WideFromAnsi(std::string_view ansi, DWORD flags) {
  if (ansi.empty()) return {};
  int n = ::MultiByteToWideChar(CP_ACP, flags, ansi.data(), int(ansi.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(std::size_t(n), L'\0');
  ::MultiByteToWideChar(CP_ACP, flags, ansi.data(), int(ansi.size()), wide.data(), n);
  return wide;
}

}  // namespace

std::optional<std::string> ToAnsi(std::string_view utf8) {
  if (utf8.empty()) return std::string();
  std::wstring wide = text::Widen(utf8);
  // UTF-8 as the ANSI code page takes neither the flag nor the question.
  bool utf8Acp = ::GetACP() == CP_UTF8;
  DWORD flags = utf8Acp ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* askDefault = utf8Acp ? nullptr : &usedDefault;
  // This first call only measures. When a character has no form in the code page, it sets
  // usedDefault, since the default character would stand in for it.
  int n = ::WideCharToMultiByte(CP_ACP, flags, wide.data(), int(wide.size()), nullptr, 0, nullptr, askDefault);
  if (n <= 0 || usedDefault) return std::nullopt;
  std::string ansi(std::size_t(n), '\0');
  ::WideCharToMultiByte(CP_ACP, flags, wide.data(), int(wide.size()), ansi.data(), n, nullptr, askDefault);
  // The filling call sets the same flag again, so it is checked a second time.
  if (usedDefault) return std::nullopt;
  // Only a form that reads back as the same text counts.
  if (WideFromAnsi(ansi, MB_ERR_INVALID_CHARS) != wide) return std::nullopt;
  return ansi;
}

std::string ToAnsiBestFit(std::string_view utf8) {
  if (utf8.empty()) return std::string();
  std::wstring wide = text::Widen(utf8);
  // With no flags and no default query, characters without an exact form take a best-fit or
  // default character, so the result may not read back as the input; any failure gives an empty
  // string.
  int n = ::WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string ansi(std::size_t(n), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), ansi.data(), n, nullptr, nullptr);
  return ansi;
}

std::string FromAnsi(std::string_view ansi) { return text::Narrow(WideFromAnsi(ansi, 0)); }

std::optional<std::string> ShortPath(const std::string& path) {
  std::wstring wide = win32::WidePath(path);
  // This call returns the size including the terminator; the second call returns the length
  // without it, so n >= size means the name no longer fits.
  DWORD n = ::GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (n == 0) return std::nullopt;
  std::wstring shortPath(n, L'\0');
  n = ::GetShortPathNameW(wide.c_str(), shortPath.data(), n);
  if (n == 0 || n >= shortPath.size()) return std::nullopt;
  // For example, "\\?\UNC\srv\share\LONGNA~1" loses its eight-character prefix and gains "\\",
  // giving "\\srv\share\LONGNA~1"; a caller who wrote the prefix keeps it.
  shortPath.resize(n);
  // A long path came back with the prefix it was given.
  if (shortPath.rfind(L"\\\\?\\UNC\\", 0) == 0 && wide.rfind(L"\\\\?\\UNC\\", 0) == 0 && path.rfind("\\\\?\\", 0) != 0)
    shortPath = L"\\\\" + shortPath.substr(8);
  else if (shortPath.rfind(L"\\\\?\\", 0) == 0 && path.rfind("\\\\?\\", 0) != 0)
    shortPath = shortPath.substr(4);
  return text::Narrow(shortPath);
}

}  // namespace platform
