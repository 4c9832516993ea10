/*
 * Each call copies the next width bytes of the mask in memory and moves next_ on by one row.
 */
#include <algorithm>

#include "folioset/core/raster/ink_rows.h"

namespace folioset::Raster {

void MaskRows::ReadRow(std::uint8_t* row) {
  const auto width = static_cast<std::size_t>(width_);
  std::copy_n(mask_.data() + static_cast<std::size_t>(next_++) * width, width, row);
}

}  // namespace folioset::Raster
