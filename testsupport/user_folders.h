#pragma once
// The per-user folders of one test pointed into the test's own folder while
// it lives: the temporary folder (work folders) and, on POSIX, the roaming and
// local application-data folders. Windows takes those two from the shell, so
// tests there keep apart by unique file names instead.
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class UserFolders {
 public:
  explicit UserFolders(const std::string& folder);
  ~UserFolders();
  UserFolders(const UserFolders&) = delete;
  UserFolders& operator=(const UserFolders&) = delete;

  const std::string& Temp() const { return temp_; }
  // The roaming application-data folder as the programs see it.
  std::string Roaming() const;

 private:
  void Point(const std::string& name, const std::string& folder);
  std::string temp_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

}  // namespace testsupport
