#pragma once
// The helpers both programs build in, under Folioset's own names.
#include "shared/access_hint.h"
#include "shared/file_sha256.h"
#include "shared/work_dir_sweep.h"

namespace folioset {

namespace AccessHint = shared::AccessHint;

namespace Program {
using shared::Sha256;
using shared::SweepOldWorkDirs;
}  // namespace Program

}  // namespace folioset
