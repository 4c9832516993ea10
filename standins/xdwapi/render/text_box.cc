/*
 * Implements the sizing rule for text annotations. StyleOf gathers the text and font fields from
 * the annotation's attributes, and EmOf and LinesOf give the em and the lines. FitTextBox combines
 * them into the box, and the renderer uses the same three functions, so drawn text matches the
 * box.
 */
#include "standins/xdwapi/render/text_box.h"

#include <algorithm>

namespace xdwrender {

std::int32_t EmOf(std::int32_t fontSize) {
  // 100 tenths of a point give 25400 / 72 = 352. Zero or negative sizes give 1.
  return static_cast<std::int32_t>(std::max<std::int64_t>(1, std::int64_t(fontSize) * 254 / 72));
}

std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('\n', start);
    // Text with no LF is one line, an empty text is one empty line, and a trailing LF adds an
    // empty last line.
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

TextStyle StyleOf(const xdwformat::Annotation& annotation) {
  TextStyle style;
  for (const xdwformat::AnnotationAttribute& a : annotation.attributes) {
    if (a.name == "%Text") style.text = a.text;
    if (a.name == "%FontSize") style.fontSize = a.integer;
    if (a.name == "%FontStyle") style.fontStyle = a.integer;
    // A later attribute with the same name overrides an earlier one. Only the field that matches
    // the name is read.
    if (a.name == "%BackColor") style.backColor = a.integer;
  }
  return style;
}

void FitTextBox(xdwformat::Annotation& annotation) {
  TextStyle style = StyleOf(annotation);
  std::int64_t em = EmOf(style.fontSize);
  std::size_t columns = 1;
  std::vector<std::string_view> lines = LinesOf(style.text);
  for (std::string_view line : lines) columns = std::max(columns, line.size());
  // Empty text still counts as one column. "12" at the default size is 2 x 352 / 2 = 352 wide and
  // 1 x 352 high.
  annotation.width = static_cast<std::int32_t>(std::min<std::int64_t>(columns * em / 2, INT32_MAX));
  annotation.height = static_cast<std::int32_t>(std::min<std::int64_t>(lines.size() * em, INT32_MAX));
}

}  // namespace xdwrender
