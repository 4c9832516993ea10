/*
 * Makes the console show UTF-8 output bytes as text.
 */
#include <windows.h>

#include "platform/console.h"

namespace platform {

void InitConsole() { ::SetConsoleOutputCP(CP_UTF8); }

}  // namespace platform
