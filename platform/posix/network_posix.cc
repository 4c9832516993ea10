#include "platform/network.h"

namespace platform {

namespace {
constexpr std::uint32_t kNotConnected = 2250;  // the code Windows gives for a drive that is not mapped
}

std::uint32_t GetNetworkConnection(const std::u16string&, char16_t*, std::uint32_t&) { return kNotConnected; }

}  // namespace platform
