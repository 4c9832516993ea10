#pragma once
// A fresh folder for one test, removed with everything in it afterwards.
#include <string>

#include "shared/scoped_removal.h"

namespace testsupport {

class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  // Path of `name` inside the folder.
  std::string operator/(const std::string& name) const;
  // Writes `bytes` to `name` inside the folder and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
  shared::ScopedRemoval removal_;
};

}  // namespace testsupport
