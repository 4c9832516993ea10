#include "standins/xdwapi/api/arguments.h"

#include <cstring>

#include "platform/filesystem.h"
#include "platform/path.h"
#include "standins/xdwapi/api/api_error.h"
#include "standins/xdwapi/api/result_codes.h"
#include "text/utf.h"

namespace xdwapi {

std::string Utf8Of(const XdwChar* text) {
  Require(text != nullptr, kInvalidArgument);
  std::u16string s;
  // Each XdwChar unit is copied unchanged into a char16_t, so the conversion to UTF-8 sees exactly
  // the caller's units. Text that is not valid UTF-16 is left to Utf16ToUtf8.
  for (const XdwChar* p = text; *p; ++p) s += static_cast<char16_t>(*p);
  return text::Utf16ToUtf8(s);
}

std::string AnsiName(const char* name) {
  Require(name != nullptr && *name != '\0', kInvalidArgument);
  // The bytes are copied unchanged, with no code page conversion, so comparisons against names
  // such as "%Text" are bytewise.
  return std::string(name, std::strlen(name));
}

std::string FileNameArgument(const XdwChar* path) noexcept {
  try {
    // A null pointer gives "" without conversion. A conversion that throws also gives "", through
    // the catch.
    return path ? platform::FileNameOf(Utf8Of(path)) : std::string();
  } catch (...) {
    return std::string();
  }
}

void RequireAbsent(const std::string& path) {
  // An empty path is an invalid argument, and this is checked before the file system is asked.
  Require(!path.empty(), kInvalidArgument);
  Require(!platform::Exists(path), kFileExists);
}

}  // namespace xdwapi
