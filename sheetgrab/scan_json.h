#pragma once
// The layout list that "--scan-only" prints for callers outside the system.
#include <cstdint>
#include <string>
#include <vector>

namespace sheetgrab {

struct ScanLayoutJson {
  std::string Name;
  std::int32_t Tab = 0;
  std::string Device;
  std::string Paper;
  std::string Ctb;
  double PaperW = 0;
  double PaperH = 0;

  bool operator==(const ScanLayoutJson&) const = default;
};

struct ScanJson {
  std::string Dwg;
  std::vector<ScanLayoutJson> Layouts;

  bool operator==(const ScanJson&) const = default;
};

}  // namespace sheetgrab
