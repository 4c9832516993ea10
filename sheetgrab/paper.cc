/*
 * Lists a printer's papers from the spooler's capability queries and picks the one closest to a
 * sheet size. List asks once for the count, then fills a buffer of fixed-width UTF-16 name blocks
 * and a buffer of points in tenths of a millimetre, turning each pair into a PaperEntry in
 * millimetres; Nearest scores every entry by the summed side differences, upright or turned, and
 * Match feeds List into Nearest.
 */
#include "sheetgrab/paper.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/printers.h"
#include "text/utf.h"
#include "text/white_space.h"

namespace sheetgrab::Paper {

namespace {

struct PaperPoint {
  std::int32_t x, y;  // tenths of a millimetre
};

// Trailing NULs pad the block; a name that fills the block has none and is cut at the block's
// width.
std::string NameOf(const char16_t* block) {
  std::u16string_view name(block, platform::kPaperNameUnits);
  while (!name.empty() && name.back() == u'\0') name.remove_suffix(1);
  return std::string(text::TrimWhiteSpace(text::Utf16ToUtf8(name)));
}

}  // namespace

int DeviceCapabilities(const std::string& printer, int capability, void* output) {
  return platform::DeviceCapabilities(printer, capability, output);
}

std::vector<PaperEntry> List(const std::string& printer) {
  int n = DeviceCapabilities(printer, platform::kDcPaperNames, nullptr);
  // A count of zero or -1 returns before either buffer is allocated.
  if (n <= 0) return {};
  std::vector<char16_t> names(std::size_t(n) * platform::kPaperNameUnits, u'\0');
  std::vector<PaperPoint> sizes(std::size_t(n), PaperPoint{0, 0});
  DeviceCapabilities(printer, platform::kDcPaperNames, names.data());
  DeviceCapabilities(printer, platform::kDcPaperSize, sizes.data());
  std::vector<PaperEntry> papers;
  papers.reserve(std::size_t(n));
  for (std::size_t i = 0; i < std::size_t(n); ++i)
    papers.push_back({NameOf(&names[i * platform::kPaperNameUnits]), sizes[i].x / 10.0, sizes[i].y / 10.0});
  return papers;
}

std::optional<std::string> Nearest(const std::vector<PaperEntry>& papers, double w, double h, double tol) {
  if (w <= 0 || h <= 0) return std::nullopt;
  const PaperEntry* best = nullptr;
  double bestScore = 0;
  for (const PaperEntry& p : papers) {
    double upright = std::abs(p.Width - w) + std::abs(p.Height - h);
    double turned = std::abs(p.Height - w) + std::abs(p.Width - h);
    double score = std::min(upright, turned);
    if (!best || score < bestScore) {
      best = &p;
      bestScore = score;
    }
  }
  if (!best || bestScore > 2 * tol) return std::nullopt;
  return best->Name;
}

std::optional<std::string> Match(const std::string& printer, double w, double h, double tol) {
  return Nearest(List(printer), w, h, tol);
}

}  // namespace sheetgrab::Paper
