#include "text/one_line.h"

namespace text {

std::string OnOneLine(const std::string& utf8) {
  static const std::string kStandIn = "\xEF\xBF\xBD";
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x20 || c == 0x7F) {
      out += kStandIn;
    } else if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
      out += kStandIn;  // C1 controls
      ++i;
    } else if (c == 0xE2 && i + 2 < utf8.size() && utf8[i + 1] == '\x80' &&
               (utf8[i + 2] == '\xA8' || utf8[i + 2] == '\xA9')) {
      out += kStandIn;  // line and paragraph separators
      i += 2;
    } else {
      out += utf8[i];
    }
  }
  return out;
}

}  // namespace text
