/*
 * Turns a platform error from Sha256 into an empty result; any other exception still propagates.
 */
#include "folioset/core/build/try_sha256.h"

#include "folioset/core/shared_helpers.h"
#include "platform/error.h"

namespace folioset::Program {

std::optional<std::string> TrySha256(const std::string& path) {
  try {
    return Sha256(path);
  } catch (const platform::PlatformError&) {
    return std::nullopt;
  }
}

}  // namespace folioset::Program
