#pragma once
// The network connection behind a local device name such as a mapped drive.
#include <cstdint>
#include <string>

namespace platform {

// WNetGetConnectionW of "mpr.dll", bound by name on the first call and kept
// for the process. 0 means success, with the remote (UNC) name written into
// `remoteName`; without a buffer, or with one too small, the size needed in
// characters is left in `length`. POSIX has no drive letters and so no mapped
// drives: it answers a non-zero code and leaves `length` as it was.
// Throws PlatformError when the library or the function cannot be bound.
std::uint32_t GetNetworkConnection(const std::u16string& localName, char16_t* remoteName, std::uint32_t& length);

}  // namespace platform
