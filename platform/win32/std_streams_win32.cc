#include <windows.h>

#include "platform/std_streams.h"

namespace platform {

namespace {

// WriteFile, not the C runtime: that would translate line ends and re-encode
// through the code page.
void WriteAll(DWORD which, std::string_view bytes) {
  HANDLE h = ::GetStdHandle(which);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return;
  while (!bytes.empty()) {
    DWORD n = 0;
    if (!::WriteFile(h, bytes.data(), DWORD(bytes.size()), &n, nullptr) || n == 0) return;
    bytes.remove_prefix(n);
  }
}

}  // namespace

void WriteStdoutBytes(std::string_view bytes) { WriteAll(STD_OUTPUT_HANDLE, bytes); }
void WriteStderrBytes(std::string_view bytes) { WriteAll(STD_ERROR_HANDLE, bytes); }

}  // namespace platform
