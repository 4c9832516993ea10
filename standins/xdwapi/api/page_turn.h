#pragma once
// Turning a page clockwise: the content turns with it, a quarter turn swaps
// width and height, and each annotation keeps its box while its centre turns
// with the page (the box then pushed back inside the page where it can be).
#include "standins/xdwapi/format/model.h"

namespace xdwapi {

// `degrees` must be a multiple of 90 (negative for anticlockwise).
void TurnPage(xdwformat::Page& page, int degrees);

}  // namespace xdwapi
