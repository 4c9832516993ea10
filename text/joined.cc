/*
 * Concatenates parts with the separator only between neighbours; an empty list gives an empty
 * text.
 */
#include "text/joined.h"

namespace text {

std::string Joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i == 0 ? "" : separator) + parts[i];
  return out;
}

}  // namespace text
