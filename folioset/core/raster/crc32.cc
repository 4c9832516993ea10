/*
 * Computes the reflected CRC-32 that PNG chunks and zlib share, a byte at a time through a
 * 256-entry table that is built once on first use.
 */
#include "folioset/core/raster/raster.h"

namespace folioset::Raster {

CrcTableType BuildCrcTable() {
  CrcTableType table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    // Eight shift-and-xor steps per byte value give that value's table entry.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

const CrcTableType& CrcTable() {
  static const CrcTableType table = BuildCrcTable();
  return table;
}

std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t running) {
  const CrcTableType& table = CrcTable();
  // The value is inverted on the way in and out, so a result passed back as `running` continues
  // over more bytes. A running value of 0 starts a new CRC.
  std::uint32_t crc = ~running;
  for (std::uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

}  // namespace folioset::Raster
