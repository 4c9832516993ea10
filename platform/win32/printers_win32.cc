/*
 * Lists the printers registered under the machine's Print registry key and queries their
 * capabilities, falling back to StandinDeviceCapabilities once AnswerPapersFromStandinList has
 * been called.
 */
#include <windows.h>
#include <winspool.h>

#include <atomic>

#include "platform/printers.h"
#include "platform/standin_printers.h"
#include "text/utf.h"

namespace platform {

namespace {
// Set by AnswerPapersFromStandinList and never cleared here; it is atomic so that any thread may
// read it.
std::atomic<bool> g_standinPapers{false};
}

std::vector<std::string> InstalledPrinterNames() {
  std::vector<std::string> names;
  HKEY key = nullptr;
  // KEY_WOW64_64KEY reads the 64-bit view even from a 32-bit build; a missing key gives an empty
  // list.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers", 0,
                    KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
    return names;
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];  // key names are at most 255 characters
    DWORD length = 256;
    LONG rc = RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (rc != ERROR_SUCCESS) break;  // the end, or an error: keep what was read
    names.push_back(text::Narrow(std::wstring_view(name, length)));
  }
  RegCloseKey(key);
  return names;
}

int DeviceCapabilities(const std::string& printer, int capability, void* output) {
  std::wstring name = text::Widen(printer);
  int result = ::DeviceCapabilitiesW(name.c_str(), nullptr, WORD(capability), static_cast<LPWSTR>(output), nullptr);
  // A result of zero or below counts as no answer.
  if (result <= 0 && g_standinPapers.load()) return StandinDeviceCapabilities(printer, capability, output);
  return result;
}

void AnswerPapersFromStandinList() { g_standinPapers.store(true); }

}  // namespace platform
