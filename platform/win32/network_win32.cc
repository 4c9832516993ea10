/*
 * Forwards a local-name query to WNetGetConnectionW, which is bound from mpr.dll on first use
 * rather than linked.
 */
#include <windows.h>
#include <winnetwk.h>

#include "platform/library.h"
#include "platform/network.h"

namespace platform {

namespace {

using GetConnectionFunction = decltype(&::WNetGetConnectionW);

// mpr.dll is loaded only by the programs that ask, and then kept.
GetConnectionFunction BoundGetConnection() {
  // A function-local static is initialized once, even across threads; if Load or Symbol throws,
  // the next call tries again.
  static const GetConnectionFunction function = [] {
    static Library library = Library::Load("mpr");
    return reinterpret_cast<GetConnectionFunction>(library.Symbol("WNetGetConnectionW"));
  }();
  return function;
}

}  // namespace

std::uint32_t GetNetworkConnection(const std::u16string& localName, char16_t* remoteName, std::uint32_t& length) {
  // length carries the buffer size in and the reported size back out.
  DWORD size = length;
  DWORD result = BoundGetConnection()(reinterpret_cast<LPCWSTR>(localName.c_str()),
                                      reinterpret_cast<LPWSTR>(remoteName), &size);
  length = size;
  return result;
}

}  // namespace platform
