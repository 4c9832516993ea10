/*
 * Gives each test its own folder under the system temp folder, in "qm-tests" under a new GUID.
 */
#include "testsupport/temp_folder.h"

#include "platform/filesystem.h"
#include "platform/folders.h"
#include "platform/path.h"
#include "platform/system.h"

namespace testsupport {

TempFolder::TempFolder()
    : path_(platform::CombinePath(platform::CombinePath(platform::TempFolder(), "qm-tests"), platform::NewGuid())),
      removal_(shared::ScopedRemoval::Folder(path_)) {
  platform::CreateDirectories(path_);
}

std::string TempFolder::operator/(const std::string& name) const { return platform::CombinePath(path_, name); }

std::string TempFolder::Write(const std::string& name, const std::string& bytes) const {
  std::string path = *this / name;
  platform::WriteAllBytes(path, bytes);
  return path;
}

}  // namespace testsupport
