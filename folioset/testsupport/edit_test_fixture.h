#pragma once
// Test-only: the binders of the binder-edit tests, described by the names,
// tags and notes that the edits must keep, and the commands run through
// Program::Main as typed.
#include <optional>
#include <string>
#include <vector>

#include "folioset/testsupport/test_binders.h"
#include "folioset/entry/program_entry.h"
#include "folioset/core/json/app_json.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "text/json_writer.h"

namespace folioset::edit_test {

struct Page {
  Page(std::optional<std::string> tag, std::vector<std::string> notes = {})
      : Tag(std::move(tag)), Notes(std::move(notes)) {}
  std::optional<std::string> Tag;  // the bytes of "KORVEX_SRC", none for no tag
  std::vector<std::string> Notes;  // text annotations
};

struct Doc {
  std::string Name;
  std::vector<Page> Pages;
};

// A tag as a build writes it.
inline std::string Tag(const std::string& dwg, const std::string& layout, const std::string& mode = "rel",
                       const std::optional<std::string>& rel = std::nullopt) {
  return Program::Json(SrcTagJson{dwg, layout, std::string(64, 'A'), 0, 0, std::nullopt, rel, mode});
}

inline void WriteBinder(const std::string& path, const std::vector<Doc>& docs,
                        std::vector<xdwformat::Attribute> attributes = {}) {
  std::vector<xdwformat::Document> written;
  for (const Doc& doc : docs) {
    std::vector<xdwformat::Page> pages;
    for (const Page& page : doc.Pages) {
      std::vector<xdwformat::Annotation> notes;
      for (const std::string& note : page.Notes)
        notes.push_back(testbinders::Note(2000, 3000 + 1000 * std::int32_t(notes.size()), note));
      pages.push_back(testbinders::Page(testbinders::kA4Short, testbinders::kA4Long, notes, page.Tag));
    }
    written.push_back(testbinders::Doc(doc.Name, std::move(pages)));
  }
  testbinders::WriteBinder(path, std::move(written), std::move(attributes));
}

// A path inside a JSON string: every backslash doubled.
inline std::string JsonEscaped(const std::string& path) { return text::EscapeJsonString(path); }

struct Result {
  int Code = -1;
  std::string Output;  // every line followed by "\n"
};

inline Result Run(const std::vector<std::string>& args) {
  platform::ConsoleCapture console;
  Result result;
  result.Code = Program::Main(args);
  result.Output = console.Text();
  return result;
}

inline std::string Bytes(const std::string& path) { return platform::ReadAllBytes(path); }

}  // namespace folioset::edit_test
