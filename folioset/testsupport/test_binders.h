#pragma once
// Test-only: small binders built in memory and written through the DocuWorks
// stand-in's own format, and their content read back for checks.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "standins/xdwapi/format/file_io.h"
#include "standins/xdwapi/format/model.h"

namespace folioset::testbinders {

inline constexpr std::int32_t kA4Short = 21000;
inline constexpr std::int32_t kA4Long = 29700;

// A text note of one line at (x, y), boxed as the stand-in boxes 10 pt text;
// `mark` is the value of its "KORVEX_PGN" attribute, none when absent.
inline xdwformat::Annotation Note(std::int32_t x, std::int32_t y, const std::string& text,
                                  const std::optional<std::string>& mark = std::nullopt) {
  xdwformat::Annotation a;
  a.x = x;
  a.y = y;
  a.width = static_cast<std::int32_t>(text.empty() ? 1 : text.size()) * 176;
  a.height = 352;
  a.attributes.push_back({"%Text", xdwformat::ValueType::String, 0, text});
  if (mark) a.userAttributes.push_back({"KORVEX_PGN", *mark});
  return a;
}

// A page; `tag` is its "KORVEX_SRC" value, none when absent.
inline xdwformat::Page Page(std::int32_t width, std::int32_t height, std::vector<xdwformat::Annotation> notes = {},
                            const std::optional<std::string>& tag = std::nullopt) {
  xdwformat::Page p;
  p.width = width;
  p.height = height;
  p.strokes.push_back({25, 0, {{0, 0}, {width, height}}});
  p.annotations = std::move(notes);
  if (tag) p.userAttributes.push_back({"KORVEX_SRC", *tag});
  return p;
}

inline xdwformat::Document Doc(const std::string& name, std::vector<xdwformat::Page> pages) {
  xdwformat::Document d;
  d.name = name;
  d.pages = std::move(pages);
  return d;
}

// `count` plain A4 portrait pages.
inline std::vector<xdwformat::Page> Pages(int count) {
  return std::vector<xdwformat::Page>(static_cast<std::size_t>(count), Page(kA4Short, kA4Long));
}

inline std::string WriteBinder(const std::string& path, std::vector<xdwformat::Document> docs,
                               std::vector<xdwformat::Attribute> attributes = {}) {
  xdwformat::Content c;
  c.kind = xdwformat::Kind::Binder;
  c.binder.documents = std::move(docs);
  c.binder.userAttributes = std::move(attributes);
  xdwformat::WriteFile(path, c);
  return path;
}

inline xdwformat::Binder ReadBinder(const std::string& path) { return xdwformat::ReadFile(path)->binder; }

// The binder's pages in binder-wide order.
inline std::vector<xdwformat::Page> AllPages(const xdwformat::Binder& binder) {
  std::vector<xdwformat::Page> pages;
  for (const xdwformat::Document& d : binder.documents) pages.insert(pages.end(), d.pages.begin(), d.pages.end());
  return pages;
}

inline std::optional<std::string> Attribute(const std::vector<xdwformat::Attribute>& attributes,
                                            const std::string& name) {
  for (const xdwformat::Attribute& a : attributes)
    if (a.name == name) return a.value;
  return std::nullopt;
}

// The text of an annotation's "%" string attribute, "" when unset.
inline std::string TextOf(const xdwformat::Annotation& a, const std::string& name = "%Text") {
  for (const xdwformat::AnnotationAttribute& attribute : a.attributes)
    if (attribute.name == name) return attribute.text;
  return "";
}

// What a command handler returned and printed.
struct Outcome {
  int code = -1;
  std::string out;
};

template <typename Handler>
Outcome RunCommand(Handler handler, const std::vector<std::string>& args) {
  platform::ConsoleCapture console;
  Outcome run;
  run.code = handler(args);
  run.out = console.Text();
  return run;
}

}  // namespace folioset::testbinders
