#pragma once
// Test fixtures of the commands: stand-in documents whose pages carry text
// annotations, and a reading of which notes each page holds afterwards.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "standins/xdwapi/format/file_io.h"
#include "standins/xdwapi/format/model.h"

namespace folioset::annotated {

struct FixturePage {
  FixturePage(std::vector<std::string> notes = {}, std::int32_t width = 42000, std::int32_t height = 29700,
              std::vector<xdwformat::Attribute> attributes = {})
      : notes(std::move(notes)), width(width), height(height), attributes(std::move(attributes)) {}
  std::vector<std::string> notes;  // texts of its text annotations (ASCII)
  std::int32_t width;
  std::int32_t height;
  std::vector<xdwformat::Attribute> attributes;
};

// Text as it stands between the quotation marks of a JSON string (paths with
// backslashes on Windows).
inline std::string JsonText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

// A source tag as a build writes it, stamped at a fixed moment.
inline std::string SourceTag(const std::string& dwg, const std::string& layout, const std::string& digest) {
  return "{\"dwg\":\"" + JsonText(dwg) + "\",\"layout\":\"" + layout + "\",\"dwgSha256\":\"" + digest +
         "\",\"rotate\":0,\"stampedUtc\":\"2026-01-01T00:00:00Z\",\"dwgUnc\":null,\"dwgRel\":null,\"pathMode\":\"abs\"}";
}

inline xdwformat::Page MakePage(const FixturePage& spec, int mark) {
  xdwformat::Page page;
  page.width = spec.width;
  page.height = spec.height;
  page.strokes.push_back({25, 0, {{500, 500}, {500 + 100 * mark, 1000}}});  // pages differ
  page.userAttributes = spec.attributes;
  std::int32_t y = 1000;
  for (const std::string& note : spec.notes) {
    xdwformat::Annotation a;
    a.x = 1000;
    a.y = y;
    a.width = 2000;
    a.height = 400;
    a.attributes.push_back({"%Text", xdwformat::ValueType::String, 0, note});
    page.annotations.push_back(a);
    y += 1000;
  }
  return page;
}

inline xdwformat::Document MakeDocument(const std::vector<FixturePage>& pages, const std::string& name = "") {
  xdwformat::Document doc;
  doc.name = name;
  int mark = 1;
  for (const FixturePage& spec : pages) doc.pages.push_back(MakePage(spec, mark++));
  return doc;
}

inline void WriteDocument(const std::string& path, const std::vector<FixturePage>& pages) {
  xdwformat::Content content;
  content.kind = xdwformat::Kind::Document;
  content.document = MakeDocument(pages);
  xdwformat::WriteFile(path, content);
}

inline void WriteBinder(const std::string& path, const std::vector<xdwformat::Document>& documents) {
  xdwformat::Content content;
  content.kind = xdwformat::Kind::Binder;
  content.binder.documents = documents;
  xdwformat::WriteFile(path, content);
}

inline std::vector<std::string> NotesOf(const xdwformat::Page& page) {
  std::vector<std::string> notes;
  for (const xdwformat::Annotation& a : page.annotations) {
    for (const xdwformat::AnnotationAttribute& attribute : a.attributes) {
      if (attribute.name == "%Text") notes.push_back(attribute.text);
    }
  }
  return notes;
}

// The notes of each page of a document, or of every page of a binder in order.
inline std::vector<std::vector<std::string>> NotesByPage(const std::string& path) {
  xdwformat::Content content = *xdwformat::ReadFile(path);
  std::vector<std::vector<std::string>> out;
  auto add = [&](const xdwformat::Document& doc) {
    for (const xdwformat::Page& page : doc.pages) out.push_back(NotesOf(page));
  };
  if (content.kind == xdwformat::Kind::Document) {
    add(content.document);
  } else {
    for (const xdwformat::Document& doc : content.binder.documents) add(doc);
  }
  return out;
}

}  // namespace folioset::annotated
