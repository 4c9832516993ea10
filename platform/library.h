#pragma once
// A shared library loaded by bare name through the platform's ordinary search.
#include <string>
#include <utility>

namespace platform {

class Library {
 public:
  // `stem` "xdwapi" loads "xdwapi.dll" on Windows, "libxdwapi.so" elsewhere.
  // As LoadLibraryW does with PATH, POSIX looks in the program's folder and in
  // LD_LIBRARY_PATH as it is at the call, then the loader's own search.
  // Throws PlatformError with the platform's message.
  static Library Load(const std::string& stem);
  // Throws PlatformError when the library has no such export.
  void* Symbol(const char* name) const;

  Library() = default;
  Library(Library&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Library& operator=(Library&& other) noexcept {
    handle_ = std::exchange(other.handle_, nullptr);
    return *this;
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  ~Library() = default;  // the library stays loaded for the rest of the process

 private:
  void* handle_ = nullptr;
};

}  // namespace platform
