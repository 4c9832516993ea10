#pragma once
// A command's work folder, deleted with everything in it when the command
// ends, whatever the outcome; a folder that cannot be deleted is left to the
// sweep of a later run.
#include <string>

namespace folioset {

class WorkDirOwner {
 public:
  explicit WorkDirOwner(std::string path) : path_(std::move(path)) {}
  ~WorkDirOwner();
  WorkDirOwner(const WorkDirOwner&) = delete;
  WorkDirOwner& operator=(const WorkDirOwner&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace folioset
