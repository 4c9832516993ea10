#pragma once
// Small documents for printers and fixtures.
#include <vector>

#include "standins/xdwapi/format/model.h"

namespace xdwformat {

// A document of one page of `width` x `height` (1/100 mm) showing `strokes`.
Content OnePageDocument(std::int32_t width, std::int32_t height, std::vector<Stroke> strokes = {});

// A stroke from (x1, y1) to (x2, y2) in black with the default pen.
Stroke Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

}  // namespace xdwformat
