#include "platform/console.h"

namespace platform {

void InitConsole() {}

}  // namespace platform
