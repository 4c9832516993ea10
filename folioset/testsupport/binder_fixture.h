#pragma once
// Test-only: binders and documents described by what the commands must keep
// (names, source tags, notes), written straight in the DocuWorks stand-in's
// format, and their content read back for checks.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "standins/xdwapi/format/model.h"

namespace folioset::fixture {

inline constexpr std::int32_t kA4Short = 21000;
inline constexpr std::int32_t kA4Long = 29700;
inline constexpr std::int32_t kA3Long = 42000;

using Text = std::optional<std::string>;

// A page's source tag as a build writes it, stamped at tick 0 (no reader
// looks at the stamp).
struct Tag {
  Text dwg = std::nullopt;
  Text layout = std::nullopt;
  Text digest = std::nullopt;
  std::int32_t rotate = 0;
  Text rel = std::nullopt;
  std::string mode = "abs";
};

// A digest of the right shape for tags whose drawing is never compared.
inline const std::string kAnyDigest(64, 'A');

// The bytes of "KORVEX_SRC" for `tag`, through the product's own writer.
std::string TagBytes(const Tag& tag);

// A text note of one line at (x, y), boxed as the stand-in boxes 10 pt text;
// `mark` is the value of its "KORVEX_PGN" attribute, none when absent.
xdwformat::Annotation Note(std::int32_t x, std::int32_t y, const std::string& text, const Text& mark = std::nullopt);

struct FixturePage {
  Text tag = std::nullopt;              // the bytes of "KORVEX_SRC"; none: a page added by hand
  std::vector<std::string> notes = {};  // text notes, one below the other
  std::int32_t width = kA4Short;
  std::int32_t height = kA4Long;
  std::vector<xdwformat::Stroke> strokes = {};          // empty: one diagonal
  std::vector<xdwformat::Annotation> annotations = {};  // placed as they are, before the notes
};

xdwformat::Page Page(const FixturePage& page);
// A page of the given size; `tag` is its "KORVEX_SRC" value.
xdwformat::Page Page(std::int32_t width, std::int32_t height, std::vector<xdwformat::Annotation> annotations = {},
                     const Text& tag = std::nullopt);
// `count` plain A4 portrait pages.
std::vector<xdwformat::Page> Pages(int count);
std::vector<xdwformat::Page> Pages(const std::vector<FixturePage>& pages);
// Each page without strokes of its own drawn with one of a length of its own,
// so that no two pages of a document look alike.
std::vector<FixturePage> TellApart(std::vector<FixturePage> pages);

xdwformat::Document Doc(const std::string& name, std::vector<xdwformat::Page> pages);

struct FixtureDoc {
  std::string name;
  std::vector<FixturePage> pages = {};
};

std::vector<xdwformat::Document> Docs(const std::vector<FixtureDoc>& docs);

// Replaces what is at `path`; returns `path`.
std::string WriteBinder(const std::string& path, std::vector<xdwformat::Document> docs,
                        std::vector<xdwformat::Attribute> attributes = {});
void WriteDocument(const std::string& path, std::vector<xdwformat::Page> pages);

// Throw when `path` holds no file of that kind.
xdwformat::Binder ReadBinder(const std::string& path);
xdwformat::Document ReadDocument(const std::string& path);

// The binder's pages in binder-wide order.
std::vector<xdwformat::Page> AllPages(const xdwformat::Binder& binder);

Text Attribute(const std::vector<xdwformat::Attribute>& attributes, const std::string& name);

// The text of an annotation's "%" string attribute, "" when unset.
std::string TextOf(const xdwformat::Annotation& note, const std::string& name = "%Text");

// The texts of a page's notes in order.
std::vector<std::string> NotesOf(const xdwformat::Page& page);
// The notes of each page of a document, or of every page of a binder in order.
std::vector<std::vector<std::string>> NotesByPage(const std::string& path);

}  // namespace folioset::fixture
