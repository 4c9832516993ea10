/*
 * Turns a page clockwise in place. Each annotation's centre moves with the page and its unchanged
 * box is clamped back inside the turned page, and then the rotation is updated and the sides are
 * swapped for a quarter turn.
 */
#include "standins/xdwapi/api/page_turn.h"

#include <algorithm>
#include <utility>

namespace xdwapi {

void TurnPage(xdwformat::Page& page, int degrees) {
  // Normalises the turn, so -90 becomes 270, while 0 and 360 return at once.
  int turn = ((degrees % 360) + 360) % 360;
  if (turn == 0) return;
  // 64-bit, so that centre and offset arithmetic on 32-bit coordinates cannot overflow.
  std::int64_t w = page.width, h = page.height;
  for (xdwformat::Annotation& a : page.annotations) {
    std::int64_t cx = a.x + std::int64_t(a.width) / 2, cy = a.y + std::int64_t(a.height) / 2;
    std::int64_t nx, ny, nw = turn == 180 ? w : h, nh = turn == 180 ? h : w;
    switch (turn) {
      case 90: nx = h - cy, ny = cx; break;
      case 180: nx = w - cx, ny = h - cy; break;
      default: nx = cy, ny = w - cx; break;
    }
    nx -= a.width / 2;
    ny -= a.height / 2;
    nx = std::clamp<std::int64_t>(nx, 0, std::max<std::int64_t>(0, nw - a.width));
    ny = std::clamp<std::int64_t>(ny, 0, std::max<std::int64_t>(0, nh - a.height));
    a.x = static_cast<std::int32_t>(nx);
    a.y = static_cast<std::int32_t>(ny);
  }
  page.rotation = (page.rotation + turn) % 360;
  if (turn != 180) std::swap(page.width, page.height);
}

}  // namespace xdwapi
