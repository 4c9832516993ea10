#include "testsupport/standin_settings.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/printers.h"
#include "platform/system.h"
#include "text/json_writer.h"
#include "text/utf.h"

namespace testsupport {

namespace {
#ifdef _WIN32
const wchar_t kPrintersKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
#endif
}  // namespace

StandinSettings::StandinSettings(const std::string& folder)
    : path_(platform::CombinePath(folder, "accoreconsole-standin.json")) {
  root_.Set("printers", text::JsonValue::Array());
  // Saved at once, so the file exists with an empty printer list before any printer is added.
  Save();
}

StandinSettings::~StandinSettings() {
  for (const std::string& name : registered_) UnregisterPrinter(name);
  platform::SetEnv(platform::kStandinSettingsVariable, "");
}

void StandinSettings::AddPrinter(const std::string& name, const std::vector<StandinPaperSize>& papers) {
  text::JsonValue printer = text::JsonValue::Object();
  printer.Set("name", text::JsonValue::String(name));
  text::JsonValue list = text::JsonValue::Array();
  for (const StandinPaperSize& p : papers) {
    text::JsonValue paper = text::JsonValue::Object();
    paper.Set("name", text::JsonValue::String(p.name));
    paper.Set("width", text::JsonValue::Number(text::FormatJsonDouble(p.width)));
    paper.Set("height", text::JsonValue::Number(text::FormatJsonDouble(p.height)));
    list.Push(std::move(paper));
  }
  printer.Set("papers", std::move(list));
  root_.Find("printers")->Push(std::move(printer));
  // Registered before the name is recorded; the destructor unregisters exactly the names in
  // registered_.
  RegisterPrinter(name);
  registered_.push_back(name);
  Save();
}

void StandinSettings::Save() {
  text::JsonWriter writer(true);
  writer.Value(root_);
  platform::WriteAllBytes(path_, writer.Text());
  platform::SetEnv(platform::kStandinSettingsVariable, path_);
}

#ifdef _WIN32
void RegisterPrinter(const std::string& name) {
  std::wstring key = std::wstring(kPrintersKey) + L"\\" + text::Widen(name);
  HKEY h = nullptr;
  // A key that cannot be created is skipped without error; KEY_WOW64_64KEY writes to the 64-bit
  // view of the registry.
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE | KEY_WOW64_64KEY, nullptr, &h,
                      nullptr) == ERROR_SUCCESS) {
    std::wstring wide = text::Widen(name);
    // The byte count includes the terminating null character, as REG_SZ data expects.
    RegSetValueExW(h, L"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                   DWORD((wide.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(h);
  }
}

void UnregisterPrinter(const std::string& name) {
  std::wstring key = std::wstring(kPrintersKey) + L"\\" + text::Widen(name);
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), KEY_WOW64_64KEY, 0);
}
#else
void RegisterPrinter(const std::string&) {}
void UnregisterPrinter(const std::string&) {}
#endif

}  // namespace testsupport
