#pragma once
// Path text in the platform's own form ("\" on Windows, "/" on POSIX). Pure
// string work: nothing here touches the file system.
#include <string>
#include <string_view>

namespace platform {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
inline constexpr std::string_view kExecutableSuffix = ".exe";
#else
inline constexpr char kPathSeparator = '/';
inline constexpr std::string_view kExecutableSuffix = "";
#endif

bool IsPathSeparator(char c);
bool IsAbsolutePath(std::string_view path);
// Joins with one separator; an absolute `rest` wins.
std::string CombinePath(std::string_view base, std::string_view rest);
std::string FileNameOf(std::string_view path);               // "a/b.c" -> "b.c"
std::string StemOf(std::string_view path);                   // "a/b.c" -> "b"
std::string ExtensionOf(std::string_view path);              // "a/b.c" -> ".c"
std::string ParentOf(std::string_view path);                 // "a/b.c" -> "a"
// The part of a path that names its volume: "/" on POSIX; on Windows a drive
// ("C:" and its separator when there is one), a UNC server and share
// ("\\server\share") or a lone separator. "" for a relative path.
std::string RootOf(std::string_view path);
// The same path without the Windows long-path prefix: "\\?\C:\p" is "C:\p",
// "\\?\UNC\srv\share\p" is "\\srv\share\p". Other paths (all on POSIX) as they are.
std::string WithoutLongPathPrefix(std::string_view path);

}  // namespace platform
