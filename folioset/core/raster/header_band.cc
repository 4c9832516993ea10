/*
 * Puts a white band of max(64, height / 16) rows above a packed RGB picture. For example, 2000
 * rows get 125 band rows and 500 rows get 64. BandedCanvas allocates the taller picture and
 * whitens only the band; WithHeaderBand copies the source rows in below it.
 */
#include <algorithm>
#include <cstring>

#include "folioset/core/raster/raster.h"

namespace folioset::Raster {

Banded BandedCanvas(std::int32_t width, std::int32_t height) {
  const std::int32_t band = std::max(64, height / 16);
  const std::int64_t rowBytes = static_cast<std::int64_t>(width) * 3;
  Banded result{ByteArray(static_cast<std::size_t>(Bytes(rowBytes * (static_cast<std::int64_t>(height) + band)))),
                width, height + band, band};
  // Only the band is set to 255; the rows below stay zero until a caller fills them.
  std::fill_n(result.Rgb.begin(), static_cast<std::size_t>(rowBytes * band), std::uint8_t{255});
  return result;
}

Banded WithHeaderBand(std::span<const std::uint8_t> rgb, std::int32_t width, std::int32_t height) {
  Banded result = BandedCanvas(width, height);
  const auto bandBytes = static_cast<std::size_t>(width) * 3 * static_cast<std::size_t>(result.Band);
  // Exactly width × 3 × height bytes are copied from rgb, starting right after the band.
  std::copy_n(rgb.begin(), static_cast<std::size_t>(width) * 3 * static_cast<std::size_t>(height),
              result.Rgb.begin() + static_cast<std::ptrdiff_t>(bandBytes));
  return result;
}

}  // namespace folioset::Raster
