/*
 * Finds the user's configuration, data and temporary folders, the program's folder and the current
 * folder on POSIX. It takes them from environment variables, the password database, /proc and
 * getcwd, and it strips trailing slashes from values that come from environment variables.
 */
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/error.h"
#include "platform/folders.h"
#include "platform/path.h"
#include "platform/system.h"

namespace platform {
namespace {

// A lone "/" stays as it is: "///" becomes "/" and "/a//" becomes "/a".
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string HomeFolder() {
  // A set, non-empty HOME wins; otherwise the password entry of the effective user gives the
  // folder.
  if (auto home = GetEnv("HOME"); home && !home->empty()) return WithoutTrailingSlash(*home);
  if (struct passwd* pw = ::getpwuid(::geteuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
  throw PlatformError(ErrorKind::NotFound, "No home folder for the current user");
}

// An XDG variable counts only when it holds an absolute path.
std::string XdgFolder(const char* variable, const char* underHome) {
  if (auto value = GetEnv(variable); value && IsAbsolutePath(*value)) return WithoutTrailingSlash(*value);
  return CombinePath(HomeFolder(), underHome);
}

}  // namespace

std::string RoamingAppDataFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

std::string LocalAppDataFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

std::string TempFolder() {
  if (auto tmp = GetEnv("TMPDIR"); tmp && !tmp->empty()) return WithoutTrailingSlash(*tmp);
  // /tmp is shared by everybody: the folder must be ours and closed to others.
  std::string folder = "/tmp/" + UserName() + "-tmp";
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) ThrowLastError(folder);
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0) ThrowLastError(folder);
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
    throw PlatformError(ErrorKind::AccessDenied, "Temporary folder not owned by the current user : " + folder);
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) ThrowLastError(folder);
  return folder;
}

std::string ProgramFolder() {
  char buffer[PATH_MAX];
  // readlink adds no terminating NUL, so exactly n bytes are taken; the parent of the executable's
  // path is the answer.
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  if (n < 0) ThrowLastError("/proc/self/exe");
  return ParentOf(std::string(buffer, std::size_t(n)));
}

std::string CurrentFolder() {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) == nullptr) ThrowLastError();
  return buffer;
}

}  // namespace platform
