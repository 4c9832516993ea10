#pragma once
// The printed name of a drawing's path mode.
#include <optional>
#include <string>

namespace folioset::Program {

// "rel" and "same" (exactly, letter case included) have labels of their own;
// every other mode, none included, is shown as the absolute path.
std::string ModeLabel(const std::optional<std::string>& mode);

}  // namespace folioset::Program
