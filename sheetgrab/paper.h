#pragma once
// The papers of a Windows printer, and the one that fits a layout's sheet.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace sheetgrab {

struct PaperEntry {
  std::string Name;
  double Width = 0;  // millimetres
  double Height = 0;

  bool operator==(const PaperEntry&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const PaperEntry& p) {
  return out << "PaperEntry { Name = " << p.Name << ", Width = " << p.Width << ", Height = " << p.Height << " }";
}

namespace Paper {

// The spooler's DeviceCapabilitiesW for `printer`: a count, or -1.
int DeviceCapabilities(const std::string& printer, int capability, void* output);

// The printer's papers in the driver's order; none when the spooler gives none.
std::vector<PaperEntry> List(const std::string& printer);

// The name of the paper of `papers` nearest to `w` x `h` in either
// orientation (earliest on a tie), when its summed difference of both sides
// is at most 2 x `tol`; none for a sheet without size.
std::optional<std::string> Nearest(const std::vector<PaperEntry>& papers, double w, double h, double tol);

// Nearest over the printer's own papers.
std::optional<std::string> Match(const std::string& printer, double w, double h, double tol);

}  // namespace Paper
}  // namespace sheetgrab
