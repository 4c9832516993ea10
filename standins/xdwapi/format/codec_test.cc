/*
 * Checks that Encode and Decode round-trip documents, binders and an empty binder. Files cut
 * short, padded, bit-flipped, foreign, of an unknown version or beyond the page limits are all
 * refused. Damage hidden behind a recomputed checksum must not crash the parser.
 */
#include "standins/xdwapi/format/codec.h"

#include <gtest/gtest.h>

#include "standins/xdwapi/format/one_page.h"

namespace xdwformat {
namespace {

// Builds a binder that uses every field the codec writes: a rotated page, a binary attribute value
// holding a NUL, an image, an annotation with both value types and user attributes, a non-ASCII
// document name, and a second plain document.
Content RichBinder() {
  Content doc = OnePageDocument(29700, 21000, {Line(100, 100, 29600, 20900)});
  Page& page = doc.document.pages[0];
  page.rotation = 90;
  page.userAttributes.push_back({"KORVEX_SRC", std::string("{\"a\":1}\0\xff", 9)});
  Image image;
  image.x = 10;
  image.y = 20;
  image.width = 300;
  image.height = 200;
  image.pixelWidth = 3;
  image.pixelHeight = 2;
  image.rgb = std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12", 18);
  page.images.push_back(image);
  Annotation note;
  note.x = 500;
  note.y = 600;
  note.width = 700;
  note.height = 350;
  note.attributes.push_back({"%Text", ValueType::String, 0, "\x82\xa0 12"});
  note.attributes.push_back({"%FontSize", ValueType::Integer, 70, ""});
  note.userAttributes.push_back({"KORVEX_PGN", "\x02"});
  page.annotations.push_back(note);
  doc.document.userAttributes.push_back({"DOC", "x"});

  Content binder;
  binder.kind = Kind::Binder;
  binder.binder.userAttributes.push_back({"KORVEX_PGN_CFG", "{}"});
  doc.document.name = "図面 A-101";
  binder.binder.documents.push_back(doc.document);
  binder.binder.documents.push_back(OnePageDocument(21000, 29700).document);
  return binder;
}

TEST(Codec, RoundTripsDocumentsAndBinders) {
  Content binder = RichBinder();
  EXPECT_EQ(Decode(Encode(binder)), binder);
  Content doc = OnePageDocument(100, 200);
  EXPECT_EQ(Decode(Encode(doc)), doc);
  Content empty;
  empty.kind = Kind::Binder;
  EXPECT_EQ(Decode(Encode(empty)), empty);
}

TEST(Codec, RefusesEveryTruncation) {
  std::string bytes = Encode(RichBinder());
  // A prefix of any length fails, either on the header-size check or on the length check. One
  // appended byte fails the length check.
  for (std::size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(Decode(bytes.substr(0, n))) << n;
  EXPECT_FALSE(Decode(bytes + "x"));
}

TEST(Codec, RefusesFlippedBits) {
  std::string bytes = Encode(RichBinder());
  // Flips one bit of each byte, cycling through the bit positions. Header damage fails the magic,
  // version, kind, CRC or length check, and body damage fails the CRC check.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::string damaged = bytes;
    damaged[i] = static_cast<char>(damaged[i] ^ (1 << (i % 8)));
    EXPECT_FALSE(Decode(damaged)) << i;
  }
}

// Damage behind a correct checksum reaches the parser itself.
TEST(Codec, ParserSurvivesDamageBehindAValidChecksum) {
  std::string bytes = Encode(RichBinder());
  // The CRC is recomputed and written back little-endian, so each damaged body reaches the
  // parser's own checks. A refusal must still come with a reason.
  for (std::size_t i = kHeaderSize; i < bytes.size(); ++i) {
    for (unsigned char value : {0x00, 0xff, 0x7f, 0x80}) {
      std::string damaged = bytes;
      damaged[i] = static_cast<char>(value);
      std::uint32_t crc = BodyCrc(damaged);
      for (int k = 0; k < 4; ++k) damaged[kCrcOffset + k] = static_cast<char>(crc >> (8 * k));
      std::string why;
      std::optional<Content> c = Decode(damaged, &why);  // must not crash; any answer is fine
      if (!c) {
        EXPECT_FALSE(why.empty());
      }
    }
  }
}

TEST(Codec, RefusesForeignFiles) {
  std::string why;
  EXPECT_FALSE(Decode("BM\x36\0\0\0", &why));
  EXPECT_EQ(why, "not a stand-in document or binder");
  std::string future = Encode(OnePageDocument(10, 10));
  // Byte 8 is the low byte of the version.
  future[8] = 2;
  EXPECT_FALSE(Decode(future, &why));
  EXPECT_EQ(why, "unknown format version");
}

TEST(Codec, RefusesPagesOutsideTheLimits) {
  for (std::int32_t side : {0, -5, kMaxPageSide + 1}) {
    // Encode writes these pages unchecked; only Decode enforces the limits.
    EXPECT_FALSE(Decode(Encode(OnePageDocument(side, 100)))) << side;
  }
  Content turned = OnePageDocument(100, 100);
  turned.document.pages[0].rotation = 45;
  EXPECT_FALSE(Decode(Encode(turned)));
}

}  // namespace
}  // namespace xdwformat
