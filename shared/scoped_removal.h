#pragma once
// The one owner of a temporary file or folder: it goes, folder with all it
// holds, when the owner does, unless the owner is told to keep it.
#include <string>

namespace shared {

class ScopedRemoval {
 public:
  // A file goes as a plain delete does: one that is read-only or held open
  // stays. A folder goes with everything in it.
  static ScopedRemoval File(std::string path) { return ScopedRemoval(Kind::File, std::move(path)); }
  static ScopedRemoval Folder(std::string path) { return ScopedRemoval(Kind::Folder, std::move(path)); }

  ~ScopedRemoval() { Remove(); }
  ScopedRemoval(ScopedRemoval&& other) noexcept;
  ScopedRemoval& operator=(ScopedRemoval&& other) noexcept;
  ScopedRemoval(const ScopedRemoval&) = delete;
  ScopedRemoval& operator=(const ScopedRemoval&) = delete;

  const std::string& Path() const { return path_; }
  // Removes it now rather than on the way out. Never throws: what cannot be
  // removed stays for the sweep of a later run or the enclosing folder's removal.
  void Remove() noexcept;
  // Leaves it in place after all.
  void Keep() noexcept { path_.clear(); }

 private:
  enum class Kind { File, Folder };
  ScopedRemoval(Kind kind, std::string path) : kind_(kind), path_(std::move(path)) {}

  Kind kind_;
  std::string path_;  // empty once removed or kept
};

}  // namespace shared
