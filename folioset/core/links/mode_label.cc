/*
 * Maps a drawing's path mode to its printed label; anything unmatched gets the absolute-path
 * label.
 */
#include "folioset/core/links/mode_label.h"

namespace folioset::Program {

std::string ModeLabel(const std::optional<std::string>& mode) {
  if (mode == "rel") return "バインダーからの相対パス";
  if (mode == "same") return "バインダーと同一フォルダ";
  return "絶対パス";
}

}  // namespace folioset::Program
