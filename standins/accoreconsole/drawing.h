#pragma once
// The stand-in's drawing: a text file of layouts, each with its page setup
// and some line work (see README.md for the format).
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace accorestandin {

struct Line {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // millimetres on the sheet
  bool operator==(const Line&) const = default;
};

struct Layout {
  std::string name;
  std::int32_t tab = 0;  // 0: model space
  std::string device{}, paper{}, ctb{};
  std::optional<double> width{}, height{};  // millimetres
  std::optional<std::int32_t> plotType{};
  std::vector<Line> lines{};
  bool operator==(const Layout&) const = default;
};

struct Drawing {
  std::vector<Layout> layouts;  // in file order
};

class DrawingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kDrawingMagic = "QMDWG 1";

// Throws DrawingError naming the line at fault.
Drawing ParseDrawing(const std::string& text);

// The marker fields the scan prints for a layout: the widths with two
// decimals or "0", the plot type or "5".
std::string MarkerRecord(const Layout& layout);

}  // namespace accorestandin
