#pragma once
// The source tag of a page ("KORVEX_SRC"): the drawing and layout the page
// was printed from, the drawing's digest then, and how to find it again.
#include <cstdint>
#include <optional>
#include <string>

#include "text/datetime.h"

namespace folioset {

struct SrcTagJson {
  std::optional<std::string> Dwg;
  std::optional<std::string> Layout;
  std::optional<std::string> DwgSha256;
  std::int32_t Rotate = 0;  // clockwise degrees applied by the build
  text::Ticks StampedUtc = 0;
  std::optional<std::string> DwgUnc;  // only for a drawing on a mapped drive
  std::optional<std::string> DwgRel;  // none across volumes
  std::string PathMode;               // "abs", "rel" or "same"

  bool operator==(const SrcTagJson&) const = default;
};

}  // namespace folioset
