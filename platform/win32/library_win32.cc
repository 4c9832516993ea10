/*
 * Loads a DLL by its stem and looks up its exports, throwing with the file or symbol name when
 * Windows refuses.
 */
#include <windows.h>

#include <utility>

#include "platform/error.h"
#include "platform/library.h"
#include "text/utf.h"

namespace platform {

Library Library::Load(const std::string& stem) {
  // The stem gets .dll added, so Load("mpr") opens mpr.dll.
  std::string file = stem + ".dll";
  HMODULE module = ::LoadLibraryW(text::Widen(file).c_str());
  if (module == nullptr) ThrowLastError(file);
  Library library;
  library.handle_ = module;
  return library;
}

void* Library::Symbol(const char* name) const {
  FARPROC address = ::GetProcAddress(static_cast<HMODULE>(handle_), name);
  if (address == nullptr) ThrowLastError(name);
  return reinterpret_cast<void*>(address);
}

}  // namespace platform
