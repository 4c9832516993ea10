#include "folioset/testsupport/binder_fixture.h"

#include <stdexcept>
#include <utility>

#include "folioset/core/json/app_json.h"
#include "folioset/core/tags/attribute_names.h"
#include "standins/xdwapi/format/file_io.h"
#include "standins/xdwapi/format/one_page.h"

namespace folioset::fixture {
namespace {

xdwformat::Content ReadContent(const std::string& path, xdwformat::Kind kind) {
  std::optional<xdwformat::Content> content = xdwformat::ReadFile(path);
  // This throws when ReadFile gives no value and also when the file holds the other kind, so a
  // binder read never quietly returns a document.
  if (!content || content->kind != kind) throw std::runtime_error("not a fixture of that kind: " + path);
  return *content;
}

}  // namespace

std::string TagBytes(const Tag& tag) {
  // The tag is written by the product's own JSON writer with stamp 0 and the field after the
  // rotation left empty.
  return Program::JsonBytes(
      SrcTagJson{tag.dwg, tag.layout, tag.digest, tag.rotate, 0, std::nullopt, tag.rel, tag.mode});
}

xdwformat::Annotation Note(std::int32_t x, std::int32_t y, const std::string& text, const Text& mark) {
  xdwformat::Annotation a;
  a.x = x;
  a.y = y;
  // The width is 176 per byte of text, and an empty text counts as one byte so the box never has
  // zero width: a 5-byte note is 880 wide and an empty one is 176.
  a.width = static_cast<std::int32_t>(text.empty() ? 1 : text.size()) * 176;
  a.height = 352;
  a.attributes.push_back({"%Text", xdwformat::ValueType::String, 0, text});
  // Only a present mark adds KORVEX_PGN, so an absent mark means no attribute at all rather than
  // an empty value.
  if (mark) a.userAttributes.push_back({"KORVEX_PGN", *mark});
  return a;
}

xdwformat::Page Page(const FixturePage& spec) {
  xdwformat::Page page;
  page.width = spec.width;
  page.height = spec.height;
  page.strokes = spec.strokes;
  // An empty stroke list gets one diagonal from (0,0) to (width-1, height-1); A4 portrait gives
  // (20999, 29699).
  if (page.strokes.empty()) page.strokes.push_back(xdwformat::Line(0, 0, spec.width - 1, spec.height - 1));
  if (spec.tag) page.userAttributes.push_back({Program::kSrcTagAttribute, *spec.tag});
  page.annotations = spec.annotations;
  // Notes sit at x 2000 after the hand-placed annotations and start at y 3000 with a step of 1000,
  // so three notes land at 3000, 4000 and 5000.
  std::int32_t y = 3000;
  for (const std::string& note : spec.notes) {
    page.annotations.push_back(Note(2000, y, note));
    y += 1000;
  }
  return page;
}

xdwformat::Page Page(std::int32_t width, std::int32_t height, std::vector<xdwformat::Annotation> annotations,
                     const Text& tag) {
  return Page(FixturePage{.tag = tag, .width = width, .height = height, .annotations = std::move(annotations)});
}

std::vector<xdwformat::Page> Pages(int count) {
  // Every page is a copy of one A4 portrait page, so all of them look alike.
  return std::vector<xdwformat::Page>(static_cast<std::size_t>(count), Page(kA4Short, kA4Long));
}

std::vector<xdwformat::Page> Pages(const std::vector<FixturePage>& pages) {
  std::vector<xdwformat::Page> out;
  for (const FixturePage& page : pages) out.push_back(Page(page));
  return out;
}

std::vector<FixturePage> TellApart(std::vector<FixturePage> pages) {
  std::int32_t mark = 1;
  for (FixturePage& page : pages) {
    // The line grows by 100 per position, so the first page ends at x 600 and the second at 700.
    // The mark also advances for pages that keep their own strokes, so each line depends on the
    // page's position.
    if (page.strokes.empty()) page.strokes.push_back({25, 0, {{500, 500}, {500 + 100 * mark, 1000}}});
    ++mark;
  }
  return pages;
}

xdwformat::Document Doc(const std::string& name, std::vector<xdwformat::Page> pages) {
  xdwformat::Document d;
  d.name = name;
  d.pages = std::move(pages);
  return d;
}

std::vector<xdwformat::Document> Docs(const std::vector<FixtureDoc>& docs) {
  std::vector<xdwformat::Document> out;
  for (const FixtureDoc& doc : docs) out.push_back(Doc(doc.name, Pages(doc.pages)));
  return out;
}

std::string WriteBinder(const std::string& path, std::vector<xdwformat::Document> docs,
                        std::vector<xdwformat::Attribute> attributes) {
  xdwformat::Content c;
  c.kind = xdwformat::Kind::Binder;
  c.binder.documents = std::move(docs);
  c.binder.userAttributes = std::move(attributes);
  xdwformat::WriteFile(path, c);
  return path;
}

void WriteDocument(const std::string& path, std::vector<xdwformat::Page> pages) {
  xdwformat::Content c;
  c.kind = xdwformat::Kind::Document;
  c.document.pages = std::move(pages);
  xdwformat::WriteFile(path, c);
}

xdwformat::Binder ReadBinder(const std::string& path) { return ReadContent(path, xdwformat::Kind::Binder).binder; }

xdwformat::Document ReadDocument(const std::string& path) {
  return ReadContent(path, xdwformat::Kind::Document).document;
}

std::vector<xdwformat::Page> AllPages(const xdwformat::Binder& binder) {
  std::vector<xdwformat::Page> pages;
  for (const xdwformat::Document& d : binder.documents) pages.insert(pages.end(), d.pages.begin(), d.pages.end());
  return pages;
}

Text Attribute(const std::vector<xdwformat::Attribute>& attributes, const std::string& name) {
  for (const xdwformat::Attribute& a : attributes)
    if (a.name == name) return a.value;
  return std::nullopt;
}

std::string TextOf(const xdwformat::Annotation& note, const std::string& name) {
  for (const xdwformat::AnnotationAttribute& attribute : note.attributes)
    if (attribute.name == name) return attribute.text;
  return "";
}

std::vector<std::string> NotesOf(const xdwformat::Page& page) {
  std::vector<std::string> notes;
  for (const xdwformat::Annotation& a : page.annotations) {
    for (const xdwformat::AnnotationAttribute& attribute : a.attributes) {
      // Every %Text attribute is taken and nothing else, so notes come out in annotation order.
      if (attribute.name == "%Text") notes.push_back(attribute.text);
    }
  }
  return notes;
}

std::vector<std::vector<std::string>> NotesByPage(const std::string& path) {
  xdwformat::Content content = *xdwformat::ReadFile(path);
  std::vector<std::vector<std::string>> out;
  auto add = [&](const xdwformat::Document& doc) {
    for (const xdwformat::Page& page : doc.pages) out.push_back(NotesOf(page));
  };
  // A document gives one entry per page, and a binder gives one entry per page across its
  // documents in order.
  if (content.kind == xdwformat::Kind::Document) {
    add(content.document);
  } else {
    for (const xdwformat::Document& doc : content.binder.documents) add(doc);
  }
  return out;
}

}  // namespace folioset::fixture
