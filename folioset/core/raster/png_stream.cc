/*
 * Writes to a file opened for exclusive writing and created or truncated, through a fixed buffer.
 * Write copies in pieces and flushes only when the buffer is full. Close flushes the rest and
 * closes the file.
 */
#include "folioset/core/raster/png_stream.h"

#include <algorithm>
#include <cstring>

namespace folioset::Raster {

PngStream::PngStream(const std::string& path)
    : file_(platform::File::Open(path, platform::Access::Write, platform::Share::None,
                                 platform::Disposition::CreateAlways)) {}

void PngStream::Write(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    // A full buffer is written out only when more bytes arrive, so Close finds at most one buffer
    // left.
    if (used_ == buffer_.size()) FlushBuffer();
    const std::size_t n = std::min(bytes.size(), buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, bytes.data(), n);
    used_ += n;
    bytes = bytes.subspan(n);
  }
}

void PngStream::Close() {
  FlushBuffer();
  file_.Close();
}

void PngStream::FlushBuffer() {
  // An empty buffer makes no write call.
  if (used_ == 0) return;
  file_.Write(buffer_.data(), used_);
  used_ = 0;
}

}  // namespace folioset::Raster
