/*
 * Writes a document or binder as an indented text listing. Describe writes the header line and
 * walks the documents, and Document walks the pages. Page writes each page's line and user
 * attributes, then each annotation with its attributes. One binderPage counter is passed by
 * reference through every document of a binder, so binder page numbers run on across documents
 * while each document's own numbering restarts at 1.
 */
#include "standins/xdwapi/tools/describe.h"

#include <cstdio>

#include "platform/ansi.h"
#include "text/utf.h"

namespace xdwtools {
namespace {

// The bytes count as text only if a round trip through UTF-16 leaves them unchanged and they hold
// no control byte other than tab, so a newline forces hex.
bool PrintableUtf8(const std::string& bytes) {
  if (text::Utf16ToUtf8(text::Utf8ToUtf16(bytes)) != bytes) return false;
  for (unsigned char c : bytes)
    if (c < 0x20 && c != '\t') return false;
  return true;
}

// Two lowercase digits per byte after "0x": the bytes 0x01 0xff give "0x01ff".
std::string Hex(const std::string& bytes) {
  std::string out = "0x";
  char b[3];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out;
}

// User attribute values are UTF-8 by the program's convention; show them as
// they are when they are text.
std::string Quoted(const std::string& text) {
  // Nothing is escaped, so quotes or backslashes inside the text appear as they are.
  std::string q = "\"";
  q += text;
  q += '"';
  return q;
}

std::string Value(const std::string& bytes) { return PrintableUtf8(bytes) ? Quoted(bytes) : Hex(bytes); }

std::string AnsiText(const std::string& bytes) { return platform::FromAnsi(bytes); }

// Names are converted from ANSI, and Value shows each value as text or hex.
void Attributes(std::string& out, const std::vector<xdwformat::Attribute>& list, const std::string& indent) {
  for (const xdwformat::Attribute& a : list) out += indent + "attribute " + AnsiText(a.name) + " = " + Value(a.value) + "\n";
}

void Page(std::string& out, const xdwformat::Page& p, int number, int binderPage) {
  out += "  page " + std::to_string(number);
  if (binderPage > 0) out += " (binder page " + std::to_string(binderPage) + ")";
  out += ": " + std::to_string(p.width) + " x " + std::to_string(p.height) + ", rotation " +
         std::to_string(p.rotation) + ", " + std::to_string(p.strokes.size()) + " strokes, " +
         std::to_string(p.images.size()) + " images, " + std::to_string(p.annotations.size()) + " annotations\n";
  Attributes(out, p.userAttributes, "    ");
  for (std::size_t i = 0; i < p.annotations.size(); ++i) {
    const xdwformat::Annotation& a = p.annotations[i];
    char type[16];
    // The type is shown as four hex digits: 5 becomes 0x0005.
    std::snprintf(type, sizeof type, "0x%04x", static_cast<unsigned>(a.type));
    out += "    annotation " + std::to_string(i + 1) + ": type ";
    out += type;
    out += " at " + std::to_string(a.x) + "," + std::to_string(a.y) + " size " + std::to_string(a.width) + " x " +
           std::to_string(a.height) + "\n";
    for (const xdwformat::AnnotationAttribute& at : a.attributes) {
      // String attributes are converted from ANSI and quoted; any other type prints its integer.
      std::string value = at.type == xdwformat::ValueType::String ? Quoted(AnsiText(at.text))
                                                                   : std::to_string(at.integer);
      out += "      " + at.name + " = " + value + "\n";
    }
    Attributes(out, a.userAttributes, "      ");
  }
}

void Document(std::string& out, const xdwformat::Document& d, int& binderPage, bool inBinder) {
  Attributes(out, d.userAttributes, "  ");
  // Pages number from 1 within the document. In a binder the shared counter is bumped first, so
  // the first binder page is 1. Outside a binder, passing 0 leaves out the binder page number.
  for (std::size_t i = 0; i < d.pages.size(); ++i) Page(out, d.pages[i], int(i + 1), inBinder ? ++binderPage : 0);
}

}  // namespace

std::string Describe(const xdwformat::Content& content) {
  std::string out;
  int binderPage = 0;
  if (content.kind == xdwformat::Kind::Binder) {
    const xdwformat::Binder& b = content.binder;
    int pages = 0;
    // The page total is summed first so the header line can carry it.
    for (const xdwformat::Document& d : b.documents) pages += int(d.pages.size());
    out += "binder: " + std::to_string(b.documents.size()) + " documents, " + std::to_string(pages) + " pages\n";
    Attributes(out, b.userAttributes, "");
    for (std::size_t i = 0; i < b.documents.size(); ++i) {
      const xdwformat::Document& d = b.documents[i];
      out += "document " + std::to_string(i + 1) + " " + Quoted(d.name) + ": " + std::to_string(d.pages.size()) +
           " pages\n";
      Document(out, d, binderPage, true);
    }
  } else {
    out += "document: " + std::to_string(content.document.pages.size()) + " pages\n";
    Document(out, content.document, binderPage, false);
  }
  return out;
}

}  // namespace xdwtools
