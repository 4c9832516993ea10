#pragma once
// Small binders, documents and drawings for the tests of the commands, made
// straight in the DocuWorks stand-in's format.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <chrono>
#include <thread>

#include "folioset/core/json/app_json.h"
#include "folioset/core/tags/src_tag.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "testsupport/build_paths.h"
#include "testsupport/helper_process.h"
#include "standins/xdwapi/format/file_io.h"
#include "standins/xdwapi/format/one_page.h"

namespace folioset::testfixture {

using Text = std::optional<std::string>;

// A page's source tag as a build writes it.
struct Tag {
  Text dwg;
  Text layout;
  Text digest = std::nullopt;
  std::int32_t rotate = 0;
  Text rel = std::nullopt;
  std::string mode = "abs";
};

struct FixturePage {
  std::optional<Tag> tag;  // none: a page added by hand
  std::int32_t width = 21000, height = 29700;
  // Strokes in 1/100 mm; an empty list draws one diagonal.
  std::vector<xdwformat::Stroke> strokes;
  std::vector<std::string> notes;  // text annotations on the page
};

struct FixtureDoc {
  std::string name;
  std::vector<FixturePage> pages;
};

inline xdwformat::Page MakePage(const FixturePage& p) {
  std::vector<xdwformat::Stroke> strokes = p.strokes;
  if (strokes.empty()) strokes.push_back(xdwformat::Line(0, 0, p.width - 1, p.height - 1));
  xdwformat::Page page = xdwformat::OnePageDocument(p.width, p.height, strokes).document.pages[0];
  if (p.tag) {
    SrcTagJson json{p.tag->dwg, p.tag->layout, p.tag->digest, p.tag->rotate, 0, std::nullopt, p.tag->rel,
                    p.tag->mode};
    page.userAttributes.push_back({Program::kSrcTagAttribute, Program::JsonBytes(json)});
  }
  int y = 100;
  for (const std::string& note : p.notes) {
    xdwformat::Annotation a;
    a.x = 100;
    a.y = y;
    a.width = 1000;
    a.height = 400;
    y += 500;
    a.attributes.push_back({"%Text", xdwformat::ValueType::String, 0, note});
    page.annotations.push_back(a);
  }
  return page;
}

inline void WriteBinder(const std::string& path, const std::vector<FixtureDoc>& docs,
                        const std::vector<xdwformat::Attribute>& attributes = {}) {
  xdwformat::Content c;
  c.kind = xdwformat::Kind::Binder;
  c.binder.userAttributes = attributes;
  for (const FixtureDoc& d : docs) {
    xdwformat::Document doc;
    doc.name = d.name;
    for (const FixturePage& p : d.pages) doc.pages.push_back(MakePage(p));
    c.binder.documents.push_back(doc);
  }
  xdwformat::WriteFile(path, c);
}

inline void WriteDocument(const std::string& path, const std::vector<FixturePage>& pages) {
  xdwformat::Content c;
  for (const FixturePage& p : pages) c.document.pages.push_back(MakePage(p));
  xdwformat::WriteFile(path, c);
}

// Another process holding a file open for reading, as a viewer does, while
// the object lives. `share` is "read" (others may read), "none" or "all".
class Holder {
 public:
  Holder(const std::string& file, const std::string& share) : stop_(file + ".stop-holding") {
    const std::string ready = file + ".held";
    platform::ProcessOptions options;
    options.program = testsupport::ExecutablePath(testsupport::StandinsFolder(), "xdwhold");
    options.arguments = {file, "--share", share, "--ready-file", ready, "--stop-file", stop_};
    process_.emplace(options);
    for (int i = 0; i < 400 && !platform::FileExists(ready); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    held_ = platform::FileExists(ready);
    // The holder may still be closing the ready file it has just written.
    for (int i = 0; held_ && i < 100; ++i) {
      try {
        platform::DeleteFile(ready);
        break;
      } catch (const platform::PlatformError&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
  }
  ~Holder() {
    platform::WriteAllBytes(stop_, "");
    (*process_)->WaitForExit(std::chrono::seconds(20));
    process_.reset();  // ended, whether or not it saw the stop file
    platform::DeleteFile(stop_);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  bool Held() const { return held_; }

 private:
  std::string stop_;
  std::optional<::testsupport::HelperProcess> process_;
  bool held_ = false;
};

}  // namespace folioset::testfixture
