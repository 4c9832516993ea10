#pragma once
// The file a PNG is written to: opened for exclusive use, created or
// truncated, filled through a 4,096-byte buffer. Closed when destroyed, also
// after a failed write; what was buffered then is dropped.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/file.h"

namespace folioset::Raster {

class PngStream {
 public:
  explicit PngStream(const std::string& path);
  void Write(std::span<const std::uint8_t> bytes);
  // Writes out what is buffered and closes the file.
  void Close();

 private:
  void FlushBuffer();

  platform::File file_;
  std::array<std::uint8_t, 4096> buffer_{};
  std::size_t used_ = 0;
};

}  // namespace folioset::Raster
