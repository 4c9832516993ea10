/*
 * Points per-user folder variables into the test's folder for the object's lifetime. Each Point
 * creates the folder, saves the variable's previous value and sets the new one. The destructor
 * writes the saved values back.
 */
#include "testsupport/user_folders.h"

#include "platform/filesystem.h"
#include "platform/folders.h"
#include "platform/path.h"
#include "platform/system.h"

namespace testsupport {

UserFolders::UserFolders(const std::string& folder) : temp_(platform::CombinePath(folder, "tmp")) {
#ifdef _WIN32
  Point("TMP", temp_);
  Point("TEMP", temp_);
#else
  Point("TMPDIR", temp_);
  Point("XDG_CONFIG_HOME", platform::CombinePath(folder, "config"));
  Point("XDG_DATA_HOME", platform::CombinePath(folder, "data"));
#endif
}

UserFolders::~UserFolders() {
  for (auto& [name, value] : saved_) platform::SetEnv(name, value);
}

std::string UserFolders::Roaming() const { return platform::RoamingAppDataFolder(); }

void UserFolders::Point(const std::string& name, const std::string& folder) {
  platform::CreateDirectories(folder);
  // A variable that was unset is saved as "" and given back as "".
  saved_.emplace_back(name, platform::GetEnv(name).value_or(""));
  platform::SetEnv(name, folder);
}

}  // namespace testsupport
