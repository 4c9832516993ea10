#pragma once
// The helpers both programs build in, under Sheetgrab's own names.
#include "shared/access_hint.h"
#include "shared/file_sha256.h"

namespace sheetgrab {

namespace AccessHint = shared::AccessHint;

namespace Program {
using shared::Sha256;
}  // namespace Program

}  // namespace sheetgrab
