#include "testsupport/links.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <vector>

#include "platform/filesystem.h"
#include "text/utf.h"

namespace testsupport {

#ifdef _WIN32
namespace {

// Empty outside Wine.
std::string UnixPathOf(const std::string& path) {
  using Lookup = char*(CDECL*)(const wchar_t*);
  auto lookup = reinterpret_cast<Lookup>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
  if (lookup == nullptr) return "";
  char* unix = lookup(text::Widen(platform::FullPath(path)).c_str());
  if (unix == nullptr) return "";
  std::string result = unix;
  ::HeapFree(::GetProcessHeap(), 0, unix);
  return result;
}

// Runs a Unix program to its end under Wine: true when it succeeded.
bool RunUnix(std::vector<std::string> argv) {
  using Spawn = LONG(CDECL*)(char* const*, int);
  auto spawn = reinterpret_cast<Spawn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll"), "__wine_unix_spawnvp")));
  if (spawn == nullptr) return false;
  std::vector<char*> pointers;
  for (std::string& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return spawn(pointers.data(), /*wait=*/1) == 0;
}

}  // namespace

bool MakeSymlink(const std::string& target, const std::string& link) {
  const std::string unixTarget = UnixPathOf(target), unixLink = UnixPathOf(link);
  if (unixTarget.empty() || unixLink.empty()) {
    const DWORD flags = (platform::DirectoryExists(target) ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) |
                        0x2 /*SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE*/;
    return ::CreateSymbolicLinkW(text::Widen(link).c_str(), text::Widen(target).c_str(), flags) &&
           platform::IsLink(link);
  }
  return RunUnix({"/bin/ln", "-s", unixTarget, unixLink});
}

void RemoveSymlink(const std::string& link) {
  const std::string unixLink = UnixPathOf(link);
  if (!unixLink.empty()) {
    RunUnix({"/bin/rm", "-f", unixLink});
  } else if (!::DeleteFileW(text::Widen(link).c_str())) {
    ::RemoveDirectoryW(text::Widen(link).c_str());
  }
}

bool MakeHardLink(const std::string& existing, const std::string& link) {
  return ::CreateHardLinkW(text::Widen(link).c_str(), text::Widen(existing).c_str(), nullptr);
}
#else
bool MakeSymlink(const std::string& target, const std::string& link) {
  return ::symlink(target.c_str(), link.c_str()) == 0;
}

void RemoveSymlink(const std::string& link) { ::unlink(link.c_str()); }

bool MakeHardLink(const std::string& existing, const std::string& link) {
  return ::link(existing.c_str(), link.c_str()) == 0;
}
#endif

}  // namespace testsupport
