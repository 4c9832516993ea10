#include "sheetgrab/suffix_order.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/path.h"
#include "text/compare.h"
#include "text/unicode.h"
#include "text/utf.h"

namespace sheetgrab::Program {

namespace {

struct SeriesMember {
  std::string series;
  // The number's ASCII digits without leading zeros ("" is zero), so that any
  // length compares exactly: longer is larger, equal lengths compare as text.
  std::string number;
};

bool NumberLess(const std::string& a, const std::string& b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// Reads `text` as one or more decimal digits of any script (full-width ones
// included, as printers on Japanese systems may write them).
std::optional<std::string> DecimalDigits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string digits;
  for (std::size_t pos = 0; pos < text.size();) {
    int value = text::DecimalDigitValue(text::NextCodePoint(text, pos));
    if (value < 0) return std::nullopt;
    if (value != 0 || !digits.empty()) digits += static_cast<char>('0' + value);
  }
  return digits;
}

// "<series>-<digits>" where the series is not empty and holds no line feed,
// else the whole name as number 1.
SeriesMember ReadName(std::string_view name) {
  std::string_view matched = name;
  if (matched.ends_with('\n')) matched.remove_suffix(1);  // the pattern's "$" allows one
  std::size_t dash = matched.rfind('-');
  if (dash != std::string_view::npos && dash > 0) {
    std::string_view series = matched.substr(0, dash);
    if (series.find('\n') == std::string_view::npos) {
      if (auto digits = DecimalDigits(matched.substr(dash + 1))) return {std::string(series), *digits};
    }
  }
  return {std::string(name), "1"};
}

}  // namespace

std::optional<std::vector<CapturedFile>> OrderByDocuWorksSuffix(const std::vector<CapturedFile>& arrivals) {
  if (arrivals.size() < 2) return arrivals;
  std::vector<std::pair<SeriesMember, CapturedFile>> members;
  for (const CapturedFile& file : arrivals) members.emplace_back(ReadName(platform::StemOf(file.Path)), file);

  const text::CaseKey series = text::CaseKeyOf(members.front().first.series);
  for (const auto& member : members) {
    if (text::CaseKeyOf(member.first.series) != series) {
      platform::WriteLine("警告: 出力ファイル名が連番の形式ではないため、更新時刻順で対応付けます。");
      return std::nullopt;
    }
  }
  std::stable_sort(members.begin(), members.end(),
                   [](const auto& a, const auto& b) { return NumberLess(a.first.number, b.first.number); });
  for (std::size_t i = 1; i < members.size(); ++i) {
    if (members[i].first.number == members[i - 1].first.number) {
      platform::WriteLine("警告: 連番が重複しています。更新時刻順で対応付けます。");
      return std::nullopt;
    }
  }
  std::vector<CapturedFile> ordered;
  for (auto& member : members) ordered.push_back(std::move(member.second));
  return ordered;
}

}  // namespace sheetgrab::Program
