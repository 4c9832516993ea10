// The read-back listing: one line per page whatever its tag holds.
#include "folioset/core/build/verify.h"

#include <gtest/gtest.h>

#include "folioset/core/operation_error.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "standins/xdwapi/format/file_io.h"
#include "standins/xdwapi/format/one_page.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

// Copies the page of a one-page document. A tag, if given, becomes a KORVEX_SRC user attribute
// with that text. Each note adds one annotation, each placed 100 units further right than the
// last.
xdwformat::Page PageWithTag(const std::optional<std::string>& tag, int notes = 0) {
  xdwformat::Page page = xdwformat::OnePageDocument(29700, 21000).document.pages[0];
  if (tag) page.userAttributes.push_back({"KORVEX_SRC", *tag});
  for (int i = 0; i < notes; ++i) {
    xdwformat::Annotation note;
    note.x = 100 * (i + 1), note.y = 100, note.width = 100, note.height = 100;
    page.annotations.push_back(note);
  }
  return page;
}

// Captures all console output that Verify writes and returns it as one string.
std::string Listing(const std::string& path) {
  platform::ConsoleCapture console;
  Program::Verify(path);
  return console.Text();
}

// Thirteen pages across three binder documents cover these tag shapes: valid, absent, all nulls,
// not JSON, not an object, and members of the wrong type. Every page must get its own line, and
// none may stop the listing.
TEST(Verify, ListsEveryPageAndGoesOnOverTagsThatAreNotOurs) {
  testsupport::TempFolder temp;
  xdwformat::Content content;
  content.kind = xdwformat::Kind::Binder;
  xdwformat::Document first, second;
  first.name = "平面図";
  // First document: a valid tag on a page with two notes, a page with no tag, and a tag whose
  // members are null.
  first.pages = {PageWithTag(R"({"dwg":"C:\\図面\\A-101.dwg","layout":"平面図","rotate":0})", 2), PageWithTag(std::nullopt),
                 PageWithTag(R"({"dwg":null,"layout":null})")};
  second.name = "手書き";
  // Second document: plain text, a JSON array, an object with no drawing or layout, a layout given
  // as a number, and a valid tag whose drawing path uses forward slashes.
  second.pages = {PageWithTag("not json"), PageWithTag("[1,2]"), PageWithTag(R"({"rotate":90})"),
                  PageWithTag(R"({"dwg":"a.dwg","layout":3})"), PageWithTag(R"({"dwg":"/x/b.dwg","layout":"L"})")};
  // A member the listing does not show, mistyped, makes the commands take the
  // page as added by hand: the listing must not show it as printed.
  xdwformat::Document third;
  third.name = "回転違い";
  // Rotation as text, as a fraction, past the 32-bit range, and a digest given as a number must
  // each be unreadable; a negative whole rotation must be read like any other.
  third.pages = {PageWithTag(R"({"dwg":"/x/c.dwg","layout":"M","rotate":"90"})"),
                 PageWithTag(R"({"dwg":"/x/c.dwg","layout":"M","rotate":45.5})"),
                 PageWithTag(R"({"dwg":"/x/c.dwg","layout":"M","rotate":4294967386})"),
                 PageWithTag(R"({"dwg":"/x/c.dwg","layout":"M","dwgSha256":7})"),
                 PageWithTag(R"({"dwg":"/x/c.dwg","layout":"M","rotate":-90})")};
  // Page numbers continue across the inner documents, so 3 + 5 + 5 pages give a total of 13.
  content.binder.documents = {first, second, third};
  const std::string path = temp / "book.xbd";
  xdwformat::WriteFile(path, content);
#ifdef _WIN32
  // On Windows, FileNameOf drops the backslash folders; elsewhere the whole text counts as the
  // file name.
  const std::string firstName = "A-101.dwg";
#else
  const std::string firstName = "C:\\図面\\A-101.dwg";  // no backslash folders here
#endif
  // For example, the p7 tag {"dwg":"a.dwg","layout":3} is 26 bytes, and the p8 path "/x/b.dwg"
  // lists as "b.dwg".
  EXPECT_EQ(Listing(path), "\n■ 検証: book.xbd\n"
                           "  種別=バインダー  内部文書数=3  総ページ数=13\n"
                           "  p1: " + firstName + " / 平面図  注釈=2\n"
                           "  p2: 属性なし (rc=0)\n"
                           "  p3:  / \n"
                           "  p4: 出自属性として読めません (8 バイト)\n"
                           "  p5: 出自属性として読めません (5 バイト)\n"
                           "  p6:  / \n"  // as the commands read it: no drawing, no layout
                           "  p7: 出自属性として読めません (26 バイト)\n"
                           "  p8: b.dwg / L\n"
                           "  p9: 出自属性として読めません (45 バイト)\n"
                           "  p10: 出自属性として読めません (45 バイト)\n"
                           "  p11: 出自属性として読めません (51 バイト)\n"
                           "  p12: 出自属性として読めません (45 バイト)\n"
                           "  p13: c.dwg / M\n");
}

// A plain document is listed as type document with one inner document, while text that is no
// document fails on opening.
TEST(Verify, ADocumentIsListedAsOneAndAFileThatDoesNotOpenFails) {
  testsupport::TempFolder temp;
  const std::string doc = temp / "doc.xdw";
  xdwformat::Content content;
  content.document.pages = {PageWithTag(R"({"dwg":"/p/a.dwg","layout":"配置1"})")};
  xdwformat::WriteFile(doc, content);
  EXPECT_EQ(Listing(doc), "\n■ 検証: doc.xdw\n  種別=文書  内部文書数=1  総ページ数=1\n  p1: a.dwg / 配置1\n");
  // Plain text under a binder extension makes Verify throw OperationError rather than print a
  // partial listing.
  const std::string broken = temp.Write("broken.xbd", "not a binder");
  EXPECT_THROW(Listing(broken), OperationError);
}

}  // namespace
}  // namespace folioset
