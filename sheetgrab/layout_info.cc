/*
 * Formats a LayoutInfo as one line with every field, which operator<< uses, so failed equality
 * checks print whole layouts.
 */
#include "sheetgrab/layout_info.h"

#include <sstream>

namespace sheetgrab {

std::string ToString(const LayoutInfo& l) {
  std::ostringstream out;
  out << "LayoutInfo { Name = " << l.Name << ", Tab = " << l.Tab << ", Device = " << l.Device
      << ", Paper = " << l.Paper << ", Ctb = " << l.Ctb << ", PaperW = " << l.PaperW
      << ", PaperH = " << l.PaperH << ", PlotType = " << l.PlotType << " }";
  return out.str();
}

}  // namespace sheetgrab
