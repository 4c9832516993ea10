/*
 * Builds the smallest contents printers and fixtures need: a document-kind content holding exactly
 * one page with the given size and strokes, and a two-point stroke.
 */
#include "standins/xdwapi/format/one_page.h"

#include <utility>

namespace xdwformat {

Content OnePageDocument(std::int32_t width, std::int32_t height, std::vector<Stroke> strokes) {
  Content c;
  c.kind = Kind::Document;
  Page page;
  page.width = width;
  page.height = height;
  page.strokes = std::move(strokes);
  c.document.pages.push_back(std::move(page));
  return c;
}

Stroke Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  Stroke s;
  s.points = {{x1, y1}, {x2, y2}};
  return s;
}

}  // namespace xdwformat
