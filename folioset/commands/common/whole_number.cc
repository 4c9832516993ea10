/*
 * Reads an optional option text as a whole number and accepts it at the minimum or above;
 * otherwise it prints one line that names the option.
 */
#include "folioset/commands/common/whole_number.h"

#include "platform/console.h"
#include "text/whole_number.h"

namespace folioset::Program {

bool TryNum(const std::optional<std::string>& text, const std::string& label, std::int32_t min,
            std::int32_t& value) {
  std::optional<std::int32_t> parsed = text ? text::ParseWholeNumber(*text) : std::nullopt;
  // value is set even on refusal: 0 when there is no text or it does not parse.
  value = parsed.value_or(0);
  if (parsed && *parsed >= min) return true;
  platform::WriteLine(label + " は " + std::to_string(min) + " 以上の整数で指定してください（指定: " +
                      text.value_or("") + "）。");
  return false;
}

}  // namespace folioset::Program
