/*
 * Guards sizes to the int32 range that BMP header fields hold, throwing OperationError above it,
 * and writes an int32 as four two's-complement bytes, low or high byte first, at an offset in a
 * span.
 */
#include <limits>

#include "folioset/core/operation_error.h"
#include "folioset/core/raster/raster.h"

namespace folioset::Raster {

std::int32_t Bytes(std::int64_t size) {
  // Only the upper bound is checked.
  if (size > std::numeric_limits<std::int32_t>::max())
    throw OperationError("画像が大きすぎます。--dpi を下げてお試しください。");
  return static_cast<std::int32_t>(size);
}

void WriteLE(std::span<std::uint8_t> buffer, std::size_t offset, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) buffer[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void WriteBE(std::span<std::uint8_t> buffer, std::size_t offset, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) buffer[offset + i] = static_cast<std::uint8_t>(v >> (8 * (3 - i)));
}

}  // namespace folioset::Raster
