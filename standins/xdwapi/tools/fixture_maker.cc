#include "standins/xdwapi/tools/fixture_maker.h"

#include <algorithm>

#include "platform/ansi.h"
#include "platform/path.h"
#include "standins/xdwapi/format/file_io.h"
#include "standins/xdwapi/format/one_page.h"
#include "standins/xdwapi/render/text_box.h"

namespace xdwtools {
namespace {

std::optional<int> Number(const std::string& s) {
  try {
    std::size_t used = 0;
    int v = std::stoi(s, &used);
    if (used == s.size()) return v;
  } catch (...) {
  }
  return std::nullopt;
}

// "<name>=<value>" split at the first "=".
bool NameValue(const std::string& s, std::string& name, std::string& value) {
  std::size_t eq = s.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  name = s.substr(0, eq);
  value = s.substr(eq + 1);
  return true;
}

// "<page>:<rest>".
bool PageAnd(const std::string& s, int pages, int& page, std::string& rest) {
  std::size_t colon = s.find(':');
  if (colon == std::string::npos) return false;
  std::optional<int> p = Number(s.substr(0, colon));
  if (!p || *p < 1 || *p > pages) return false;
  page = *p;
  rest = s.substr(colon + 1);
  return true;
}

bool ParseSize(const std::string& s, std::int32_t& w, std::int32_t& h, int& rotation) {
  std::size_t x = s.find('x');
  if (x == std::string::npos) return false;
  std::size_t r = s.find('r', x);
  std::optional<int> ow = Number(s.substr(0, x));
  std::optional<int> oh = Number(s.substr(x + 1, r == std::string::npos ? std::string::npos : r - x - 1));
  std::optional<int> orot = r == std::string::npos ? std::optional<int>(0) : Number(s.substr(r + 1));
  if (!ow || !oh || !orot || *ow < 1 || *oh < 1 || *ow > xdwformat::kMaxPageSide || *oh > xdwformat::kMaxPageSide ||
      *orot % 90 != 0)
    return false;
  w = *ow, h = *oh, rotation = ((*orot % 360) + 360) % 360;
  return true;
}

// "<x>,<y>:<text>" as a text note, its box fitted to the text.
std::optional<xdwformat::Annotation> Note(const std::string& s) {
  std::size_t comma = s.find(','), colon = s.find(':');
  std::optional<int> x = comma == std::string::npos ? std::nullopt : Number(s.substr(0, comma));
  std::optional<int> y =
      colon == std::string::npos || colon < comma ? std::nullopt : Number(s.substr(comma + 1, colon - comma - 1));
  if (!x || !y) return std::nullopt;
  xdwformat::Annotation note;
  note.x = *x;
  note.y = *y;
  note.attributes.push_back({"%Text", xdwformat::ValueType::String, 0, platform::ToAnsiBestFit(s.substr(colon + 1))});
  xdwrender::FitTextBox(note);
  return note;
}

std::optional<MadeFile> MakeDocument(const std::vector<std::string>& words, std::string& why) {
  MadeFile made{words[1], {}};
  xdwformat::Document& doc = made.content.document;
  std::size_t i = 2;
  for (; i < words.size() && words[i].rfind("--", 0) != 0; ++i) {
    std::int32_t w, h;
    int rotation;
    if (!ParseSize(words[i], w, h, rotation)) return why = "bad page size: " + words[i], std::nullopt;
    xdwformat::Page page = FixturePage(rotation % 180 ? h : w, rotation % 180 ? w : h, int(doc.pages.size()) + 1);
    page.rotation = rotation;
    if (rotation % 180) std::swap(page.width, page.height);
    doc.pages.push_back(page);
  }
  if (doc.pages.empty()) return why = "a document needs at least one page", std::nullopt;
  int pages = int(doc.pages.size());
  for (; i + 1 < words.size(); i += 2) {
    const std::string& option = words[i];
    const std::string& value = words[i + 1];
    int page = 0;
    std::string rest, name, text;
    if (option == "--attr" && PageAnd(value, pages, page, rest) && NameValue(rest, name, text)) {
      doc.pages[page - 1].userAttributes.push_back({platform::ToAnsiBestFit(name), text});
    } else if (option == "--doc-attr" && NameValue(value, name, text)) {
      doc.userAttributes.push_back({platform::ToAnsiBestFit(name), text});
    } else if (option == "--note" && PageAnd(value, pages, page, rest)) {
      std::optional<xdwformat::Annotation> note = Note(rest);
      if (!note) return why = "bad note: " + value, std::nullopt;
      doc.pages[page - 1].annotations.push_back(*note);
    } else {
      return why = "bad option: " + option + " " + value, std::nullopt;
    }
  }
  if (i != words.size()) return why = "an option without a value: " + words[i], std::nullopt;
  return made;
}

std::optional<MadeFile> MakeBinder(const std::vector<std::string>& words, std::string& why) {
  MadeFile made{words[1], {}};
  made.content.kind = xdwformat::Kind::Binder;
  xdwformat::Binder& binder = made.content.binder;
  for (std::size_t i = 2; i < words.size(); ++i) {
    std::string name, value;
    if (words[i] == "--attr" && i + 1 < words.size() && NameValue(words[i + 1], name, value)) {
      binder.userAttributes.push_back({platform::ToAnsiBestFit(name), value});
      ++i;
      continue;
    }
    std::string path = words[i];
    if (std::size_t eq = path.find('='); eq != std::string::npos && eq > 0) {
      name = path.substr(0, eq);
      path = path.substr(eq + 1);
    } else {
      name = platform::StemOf(path);
    }
    std::optional<xdwformat::Content> doc = xdwformat::ReadFile(path, &why);
    if (!doc || doc->kind != xdwformat::Kind::Document) return why = "not a document: " + path, std::nullopt;
    doc->document.name = name;
    binder.documents.push_back(doc->document);
  }
  return made;
}

// A note put on a page of a document of an existing binder, as a user would.
std::optional<MadeFile> AddNote(const std::vector<std::string>& words, std::string& why) {
  if (words.size() != 3) return why = "usage: xdwmake note <binder.xbd> <document>:<page>:<x>,<y>:<text>", std::nullopt;
  MadeFile made{words[1], {}};
  std::optional<xdwformat::Content> content = xdwformat::ReadFile(made.path, &why);
  if (!content || content->kind != xdwformat::Kind::Binder) return why = "not a binder: " + made.path, std::nullopt;
  made.content = *content;
  std::vector<xdwformat::Document>& docs = made.content.binder.documents;
  int doc = 0, page = 0;
  std::string rest, note;
  if (!PageAnd(words[2], int(docs.size()), doc, rest) || !PageAnd(rest, int(docs[doc - 1].pages.size()), page, note))
    return why = "no such document or page: " + words[2], std::nullopt;
  std::optional<xdwformat::Annotation> annotation = Note(note);
  if (!annotation) return why = "bad note: " + words[2], std::nullopt;
  docs[doc - 1].pages[page - 1].annotations.push_back(*annotation);
  return made;
}

}  // namespace

xdwformat::Page FixturePage(std::int32_t w, std::int32_t h, int number) {
  std::int32_t m = std::min({500, w / 4, h / 4});
  std::vector<xdwformat::Stroke> strokes = {
      xdwformat::Line(m, m, w - m, m), xdwformat::Line(w - m, m, w - m, h - m),
      xdwformat::Line(w - m, h - m, m, h - m), xdwformat::Line(m, h - m, m, m), xdwformat::Line(m, m, w - m, h - m)};
  for (int k = 0; k < number && k < 50; ++k) {
    std::int32_t x = std::min(w - 1, 2 * m + k * 200);
    strokes.push_back(xdwformat::Line(x, 2 * m, x, std::min(h - 1, 2 * m + 600)));
  }
  return xdwformat::OnePageDocument(w, h, strokes).document.pages[0];
}

std::optional<MadeFile> MakeFixture(const std::vector<std::string>& words, std::string& why) {
  if (words.size() >= 2 && words[0] == "document") return MakeDocument(words, why);
  if (words.size() >= 2 && words[0] == "binder") return MakeBinder(words, why);
  if (words.size() >= 2 && words[0] == "note") return AddNote(words, why);
  why = "usage: xdwmake document <out.xdw> <W>x<H>[r<deg>]... [--attr <page>:<name>=<value>] "
        "[--note <page>:<x>,<y>:<text>] [--doc-attr <name>=<value>] | "
        "xdwmake binder <out.xbd> [<name>=]<document.xdw>... [--attr <name>=<value>] | "
        "xdwmake note <binder.xbd> <document>:<page>:<x>,<y>:<text>";
  return std::nullopt;
}

}  // namespace xdwtools
