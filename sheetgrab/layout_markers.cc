#include "sheetgrab/layout_markers.h"

#include <algorithm>
#include <map>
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

// The marker line as the console meant it: from the marker through its
// terminator, or to the line's end when it has none.
std::string_view MarkerLineOf(std::string_view piece) {
  piece.remove_prefix(piece.find(kMarker));
  std::size_t end = piece.find(kTerminator, kMarker.size());
  if (end != std::string_view::npos) return piece.substr(0, end + kTerminator.size());
  if (piece.ends_with('\r')) piece.remove_suffix(1);
  return piece;
}

}  // namespace

LayoutScan ScanLayouts(std::string_view output) {
  LayoutScan scan;
  std::map<std::int32_t, std::string_view> records;  // by tab, the record read
  std::set<std::string_view> unreadable;  // an echo of a line passed over is not another
  auto passOver = [&](std::string_view piece) {
    std::string_view line = MarkerLineOf(piece);
    if (unreadable.insert(line).second) scan.Unreadable.emplace_back(line);
  };
  std::size_t start = 0;
  for (bool last = false; !last;) {
    std::size_t lf = output.find('\n', start);
    last = lf == std::string_view::npos;
    std::string_view piece = output.substr(start, last ? lf : lf - start);
    start = lf + 1;

    if (piece.find(kMarker) == std::string_view::npos) continue;
    auto record = RecordOf(piece);
    auto f = record ? SplitFields(*record) : std::vector<std::string_view>{};
    auto tab = f.size() == kFields ? ReadInt32(f[1]) : std::nullopt;
    if (!tab) {
      passOver(piece);
      continue;
    }
    auto [read, isNew] = records.emplace(*tab, *record);
    if (!isNew) {
      // The same line seen again is an echo; another layout on that tab is not.
      if (read->second != *record) passOver(piece);
      continue;
    }
    scan.Layouts.push_back(LayoutInfo{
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
  std::stable_sort(scan.Layouts.begin(), scan.Layouts.end(),
                   [](const LayoutInfo& a, const LayoutInfo& b) { return a.Tab < b.Tab; });
  return scan;
}

std::vector<LayoutInfo> ReadLayouts(std::string_view output) { return ScanLayouts(output).Layouts; }

}  // namespace sheetgrab::Program
