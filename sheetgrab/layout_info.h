#pragma once
// One paper-space layout as the console's scan reports it.
#include <cstdint>
#include <ostream>
#include <string>

namespace sheetgrab {

struct LayoutInfo {
  std::string Name;
  std::int32_t Tab = 0;  // 1 for the first paper-space tab
  std::string Device;    // a ".pc3" name, a printer name, empty or None
  std::string Paper;
  std::string Ctb;
  double PaperW = 0;  // millimetres; 0 when unknown
  double PaperH = 0;
  std::int32_t PlotType = 0;

  bool operator==(const LayoutInfo&) const = default;
};

std::string ToString(const LayoutInfo& layout);
inline std::ostream& operator<<(std::ostream& out, const LayoutInfo& layout) {
  return out << ToString(layout);
}

}  // namespace sheetgrab
