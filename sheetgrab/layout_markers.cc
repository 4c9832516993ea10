#include "sheetgrab/layout_markers.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "sheetgrab/number_text.h"

namespace sheetgrab::Program {

namespace {

constexpr std::string_view kMarker = "@@@L|";
constexpr std::string_view kTerminator = "|end";
constexpr std::size_t kFields = 8;

std::vector<std::string_view> SplitFields(std::string_view record) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t bar = record.find('|', start);
    fields.push_back(record.substr(start, bar == std::string_view::npos ? bar : bar - start));
    if (bar == std::string_view::npos) return fields;
    start = bar + 1;
  }
}

// The text between the marker and its terminator, when the piece has both.
std::optional<std::string_view> RecordOf(std::string_view piece) {
  std::size_t marker = piece.find(kMarker);
  if (marker == std::string_view::npos) return std::nullopt;
  std::size_t begin = marker + kMarker.size();
  std::size_t end = piece.find(kTerminator, begin);
  if (end == std::string_view::npos) return std::nullopt;
  return piece.substr(begin, end - begin);
}

}  // namespace

std::vector<LayoutInfo> ReadLayouts(std::string_view output) {
  std::vector<LayoutInfo> layouts;
  std::set<std::int32_t> seen;
  std::size_t start = 0;
  for (bool last = false; !last;) {
    std::size_t lf = output.find('\n', start);
    last = lf == std::string_view::npos;
    std::string_view piece = output.substr(start, last ? lf : lf - start);
    start = lf + 1;

    auto record = RecordOf(piece);
    if (!record) continue;
    auto f = SplitFields(*record);
    if (f.size() != kFields) continue;
    auto tab = ReadInt32(f[1]);
    if (!tab || !seen.insert(*tab).second) continue;
    layouts.push_back(LayoutInfo{
        .Name = std::string(f[0]),
        .Tab = *tab,
        .Device = std::string(f[2]),
        .Paper = std::string(f[3]),
        .Ctb = std::string(f[4]),
        .PaperW = ReadDouble(f[5]).value_or(0),
        .PaperH = ReadDouble(f[6]).value_or(0),
        .PlotType = ReadInt32(f[7]).value_or(0),
    });
  }
  std::stable_sort(layouts.begin(), layouts.end(),
                   [](const LayoutInfo& a, const LayoutInfo& b) { return a.Tab < b.Tab; });
  return layouts;
}

}  // namespace sheetgrab::Program
