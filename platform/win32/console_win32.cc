#include <windows.h>

#include "platform/console.h"

namespace platform {

void InitConsole() { ::SetConsoleOutputCP(CP_UTF8); }

// Raw bytes through WriteFile: the C runtime would translate line ends and
// re-encode through the code page.
void WriteConsoleBytes(std::string_view bytes) {
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    DWORD written = 0;
    if (!::WriteFile(out, p, DWORD(left), &written, nullptr) || written == 0) return;
    p += written;
    left -= written;
  }
}

}  // namespace platform
