#include "standins/accoreconsole/drawing.h"

#include <charconv>
#include <cstdio>
#include <sstream>

namespace accorestandin {

namespace {

// Accepts one leading '+', which from_chars refuses on its own; "4 2" fails because the parse
// stops before the end.
std::optional<double> Number(const std::string& s) {
  double v = 0;
  const char* begin = s.data();
  if (!s.empty() && s[0] == '+') ++begin;
  auto [end, error] = std::from_chars(begin, s.data() + s.size(), v);
  if (error != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

// Unlike Number, a '+' is refused; a value out of range, such as 3000000000, is refused too.
std::optional<std::int32_t> Int(const std::string& s) {
  std::int32_t v = 0;
  auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (error != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

// Rounds to two places: 297.126 gives "297.13".
std::string TwoDecimals(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", v);
  return buffer;
}

}  // namespace

Drawing ParseDrawing(const std::string& text) {
  Drawing drawing;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  bool sawMagic = false;
  // Captures `number` by reference, so each failure names the line being read.
  auto fail = [&](const std::string& why) {
    throw DrawingError("line " + std::to_string(number) + ": " + why);
  };
  while (std::getline(in, line)) {
    ++number;
    // Drops a CR so that files with CR LF line ends parse the same.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The first line, even when blank, must be the magic line.
    if (!sawMagic) {
      if (line != kDrawingMagic) fail(std::string("not a drawing (the first line must be \"") + kDrawingMagic + "\")");
      sawMagic = true;
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    std::size_t space = line.find(' ');
    std::string key = line.substr(0, space);
    // The value is everything after the first space, so further spaces stay: "device  X " gives "
    // X ".
    std::string value = space == std::string::npos ? "" : line.substr(space + 1);
    if (key == "layout") {
      drawing.layouts.push_back(Layout{.name = value});
      continue;
    }
    // Every key other than "layout" needs a layout before it.
    if (drawing.layouts.empty()) fail("\"" + key + "\" before the first layout");
    Layout& l = drawing.layouts.back();
    if (key == "tab") {
      auto v = Int(value);
      if (!v) fail("tab is not a whole number: " + value);
      l.tab = *v;
    } else if (key == "device") {
      l.device = value;
    } else if (key == "paper") {
      l.paper = value;
    } else if (key == "ctb") {
      l.ctb = value;
    } else if (key == "width" || key == "height") {
      auto v = Number(value);
      if (!v) fail(key + " is not a number: " + value);
      (key == "width" ? l.width : l.height) = *v;
    } else if (key == "plottype") {
      auto v = Int(value);
      if (!v) fail("plottype is not a whole number: " + value);
      l.plotType = *v;
    } else if (key == "line") {
      std::istringstream parts(value);
      std::string a, b, c, d, rest;
      parts >> a >> b >> c >> d;
      auto x1 = Number(a), y1 = Number(b), x2 = Number(c), y2 = Number(d);
      // The values are split on white space; a fifth value makes the line fail.
      if (!x1 || !y1 || !x2 || !y2 || (parts >> rest)) fail("line needs four numbers: " + value);
      l.lines.push_back({*x1, *y1, *x2, *y2});
    } else {
      fail("unknown key \"" + key + "\"");
    }
  }
  // Reached only when the text has no lines at all.
  if (!sawMagic) throw DrawingError(std::string("empty file, not a drawing (\"") + kDrawingMagic + "\" expected)");
  return drawing;
}

// Fields are joined by '|' without escaping, so a '|' in a name passes through as it is.
std::string MarkerRecord(const Layout& l) {
  return l.name + "|" + std::to_string(l.tab) + "|" + l.device + "|" + l.paper + "|" + l.ctb + "|" +
         (l.width ? TwoDecimals(*l.width) : "0") + "|" + (l.height ? TwoDecimals(*l.height) : "0") + "|" +
         std::to_string(l.plotType.value_or(5));
}

}  // namespace accorestandin
