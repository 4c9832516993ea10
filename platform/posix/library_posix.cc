/*
 * Loads shared libraries by stem with dlopen and looks up their symbols with dlsym. A library is
 * searched for first in the program's folder, then in LD_LIBRARY_PATH as it is now, and last
 * through the loader's own search.
 */
#include <dlfcn.h>

#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/folders.h"
#include "platform/library.h"
#include "platform/path.h"
#include "platform/system.h"

namespace platform {
namespace {

std::string DlError() {
  const char* text = ::dlerror();
  return text != nullptr ? text : "unknown dynamic loader error";
}

// Where LoadLibraryW would look first: the program's folder, then the search
// path as it is now (the loader reads LD_LIBRARY_PATH only at start).
std::string Locate(const std::string& file) {
  std::vector<std::string> folders{ProgramFolder()};
  if (auto path = GetEnv("LD_LIBRARY_PATH")) {
    std::size_t start = 0;
    while (start <= path->size()) {
      std::size_t end = path->find(':', start);
      if (end == std::string::npos) end = path->size();
      // Empty entries are skipped: "a::b:" adds the folders a and b after the program's folder.
      if (end > start) folders.push_back(path->substr(start, end - start));
      start = end + 1;
    }
  }
  for (const std::string& folder : folders) {
    std::string candidate = CombinePath(folder, file);
    if (FileExists(candidate)) return candidate;
  }
  return file;  // the loader's own search
}

}  // namespace

Library Library::Load(const std::string& stem) {
  // The stem "x" becomes the file "libx.so".
  std::string file = "lib" + stem + ".so";
  // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here rather than at
  // a later call; RTLD_LOCAL keeps this library's symbols from resolving libraries loaded later.
  void* handle = ::dlopen(Locate(file).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) throw PlatformError(ErrorKind::Other, DlError() + " : " + file);
  Library library;
  library.handle_ = handle;
  return library;
}

void* Library::Symbol(const char* name) const {
  ::dlerror();
  void* address = ::dlsym(handle_, name);
  if (address == nullptr) throw PlatformError(ErrorKind::Other, DlError() + " : " + name);
  return address;
}

}  // namespace platform
