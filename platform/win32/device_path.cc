/*
 * Decides from a full path's text alone whether it leads to a device or a pipe, matching prefixes
 * with case-insensitive comparisons where case may vary.
 */
#include "platform/win32/device_path.h"

#include "text/compare.h"

namespace platform::win32 {
namespace {

bool StartsWithIgnoreCase(std::string_view s, std::string_view head) {
  return s.size() >= head.size() && text::EqualsIgnoreCase(s.substr(0, head.size()), head);
}

// `unc` after its leading "\\": a server's pipes are "server\pipe\...".
bool IsServerPipe(std::string_view unc) {
  std::size_t share = unc.find('\\');
  return share != std::string_view::npos && StartsWithIgnoreCase(unc.substr(share), "\\pipe\\");
}

}  // namespace

bool NamesADevice(std::string_view full) {
  if (full.starts_with("\\\\.\\")) return true;
  if (full.starts_with("\\\\?\\")) {
    std::string_view rest = full.substr(4);
    if (StartsWithIgnoreCase(rest, "UNC\\")) return IsServerPipe(rest.substr(4));
    // After "\\?\", only a drive form such as "C:\..." is a file path; any other form counts as a
    // device, including a bare "C:".
    return !(rest.size() >= 3 && rest[1] == ':' && rest[2] == '\\');
  }
  // For example, "\\srv\pipe\p" is a pipe, while "\\srv\share\f" is not.
  return full.starts_with("\\\\") && IsServerPipe(full.substr(2));
}

}  // namespace platform::win32
