/*
 * Splits and joins path strings without touching the filesystem. Separators depend on the
 * platform: on Windows both slash and backslash count, and drive letters and double-separator
 * (UNC) roots are recognised; elsewhere only "/" counts. NameStart finds where the last name
 * begins, and the file-name, extension, stem and parent helpers all build on it.
 */
#include "platform/path.h"

namespace platform {

bool IsPathSeparator(char c) {
#ifdef _WIN32
  return c == '\\' || c == '/';
#else
  return c == '/';
#endif
}

bool IsAbsolutePath(std::string_view path) {
#ifdef _WIN32
  // A drive letter followed by a colon and a separator, as "C:\x"; "C:x" is relative to that
  // drive's current folder and so is not absolute.
  if (path.size() >= 3 && path[1] == ':' && IsPathSeparator(path[2])) return true;
  // Two leading separators: a UNC name or a "\\?\" or "\\.\" form.
  return path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1]);
#else
  return !path.empty() && path[0] == '/';
#endif
}

std::string CombinePath(std::string_view base, std::string_view rest) {
  // An absolute rest replaces the base, and an empty base gives rest alone; otherwise "C:\a" and
  // "b" give "C:\a\b", while "/a/" and "b" give "/a/b" with no doubled separator.
  if (base.empty() || IsAbsolutePath(rest)) return std::string(rest);
  std::string out(base);
  if (!IsPathSeparator(out.back())) out += kPathSeparator;
  out += rest;
  return out;
}

static std::size_t NameStart(std::string_view path) {
  // Scans backwards for the last separator; 0 means the whole path is one name.
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsPathSeparator(path[i - 1])) return i;
#ifdef _WIN32
    // On Windows, "C:name" has its name start after the colon, at index 2, but only when the colon
    // is the second character.
    if (path[i - 1] == ':' && i == 2) return i;
#endif
  }
  return 0;
}

std::string FileNameOf(std::string_view path) { return std::string(path.substr(NameStart(path))); }

std::string ExtensionOf(std::string_view path) {
  std::string name = FileNameOf(path);
  // Only the last dot counts: "a.tar.gz" gives ".gz" and stem "a.tar"; a name with no dot has an
  // empty extension, and ".profile" is all extension with an empty stem.
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string StemOf(std::string_view path) {
  std::string name = FileNameOf(path);
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string ParentOf(std::string_view path) {
  std::size_t start = NameStart(path);
  if (start == 0) return std::string();
  std::size_t end = start;
  // Keep the root's own separator ("/" or "C:\").
  while (end > 1 && IsPathSeparator(path[end - 1]) && !(end == 3 && path[1] == ':')) --end;
  return std::string(path.substr(0, end));
}

std::string RootOf(std::string_view path) {
#ifdef _WIN32
  if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) {
    // A UNC root holds the server's and the share's names.
    std::size_t end = 2;
    // Takes two names: for "\\srv\share\x", the first pass stops at the separator after srv, and
    // the second skips it and stops after share, giving "\\srv\share".
    for (int name = 0; name < 2 && end < path.size(); ++name) {
      if (name == 1) ++end;
      while (end < path.size() && !IsPathSeparator(path[end])) ++end;
    }
    return std::string(path.substr(0, end));
  }
  bool letter = path.size() >= 2 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  // A letter and a colon give "C:" alone, or "C:\" when a separator follows.
  if (letter && path[1] == ':') return std::string(path.substr(0, path.size() >= 3 && IsPathSeparator(path[2]) ? 3 : 2));
#endif
  // A single leading separator is the root; a relative path has none.
  return !path.empty() && IsPathSeparator(path[0]) ? std::string(path.substr(0, 1)) : std::string();
}

std::string WithoutLongPathPrefix(std::string_view path) {
#ifdef _WIN32
  constexpr std::string_view kPrefix = R"(\\?\)";
  constexpr std::string_view kUncPrefix = R"(\\?\UNC\)";
  // The UNC form drops "\\?\UNC\" and puts back the two leading backslashes, so
  // "\\?\UNC\srv\share" becomes "\\srv\share"; it is tested first because it also starts with the
  // shorter prefix.
  if (path.starts_with(kUncPrefix)) return R"(\\)" + std::string(path.substr(kUncPrefix.size()));
  if (path.starts_with(kPrefix)) return std::string(path.substr(kPrefix.size()));
#endif
  return std::string(path);
}

}  // namespace platform
