#pragma once
// Paths that lead to a device or a pipe, told from their text alone.
#include <string_view>

namespace platform::win32 {

// A full path that leads to a device, told from the text alone so that nothing
// is asked of the device (asking a pipe's attributes connects to it, opening a
// port may wait for it): the device namespace, where FullPath puts a legacy
// device name ("COM1", "AUX.xdw", "NUL" in any folder, as this version of
// Windows counts them); "\\?\" before anything but a drive or "UNC\"; a
// server's pipes.
bool NamesADevice(std::string_view full);

}  // namespace platform::win32
