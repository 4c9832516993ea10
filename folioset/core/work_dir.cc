/*
 * Makes the scratch folders of a run. NewWorkDir first sweeps old folders under kWorkRoot and
 * prunes the build cache, then creates a folder named by a new GUID. StagingDir makes the
 * "staging" subfolder of a given work folder, or finds it again.
 */
#include "folioset/core/work_dir.h"

#include "folioset/core/cache/built_cache.h"
#include "folioset/core/shared_helpers.h"
#include "platform/filesystem.h"
#include "platform/folders.h"
#include "platform/path.h"
#include "platform/system.h"

namespace folioset::Program {

namespace {
constexpr const char* kWorkRoot = "Folioset";
}

std::string NewWorkDir() {
  SweepOldWorkDirs(kWorkRoot);
  BuiltCache::Prune();
  // Temp folder, then kWorkRoot, then the GUID; the tests expect the name to be 32 lowercase hex
  // digits.
  std::string dir = platform::CombinePath(platform::CombinePath(platform::TempFolder(), kWorkRoot), platform::NewGuid());
  platform::CreateDirectories(dir);
  return dir;
}

std::string StagingDir(const std::string& workDir) {
  std::string dir = platform::CombinePath(workDir, "staging");
  platform::CreateDirectories(dir);
  return dir;
}

}  // namespace folioset::Program
