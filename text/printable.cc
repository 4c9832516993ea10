/*
 * Copies text byte by byte, replacing each NUL byte with the "␀" sign.
 */
#include "text/printable.h"

namespace text {

std::string Printable(std::string_view text) {
  std::string shown;
  for (char c : text) shown += c == '\0' ? std::string_view("␀") : std::string_view(&c, 1);
  return shown;
}

}  // namespace text
