#include "folioset/commands/common/work_dir_owner.h"

#include "platform/error.h"
#include "platform/filesystem.h"

namespace folioset {

WorkDirOwner::~WorkDirOwner() {
  try {
    platform::DeleteTree(path_);
  } catch (const platform::PlatformError&) {
    // The sweep of a later run takes what is left.
  }
}

}  // namespace folioset
