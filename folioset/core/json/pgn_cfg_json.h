#pragma once
// The page-number settings of a binder's last "pagenum" run ("KORVEX_PGN_CFG").
#include <cstdint>
#include <optional>
#include <string>

namespace folioset::Program {

struct PgnCfgJson {
  std::string Format;
  std::int32_t StartPage = 0;
  std::int32_t StartNum = 0;
  std::int32_t SizePt = 0;
  bool Bold = false;
  std::string Pos;  // as typed, also when it is not a preset
  std::string Font;
  // The binder's structure when numbered; none after the numbers were removed.
  std::optional<std::string> Shape;

  bool operator==(const PgnCfgJson&) const = default;
};

}  // namespace folioset::Program
