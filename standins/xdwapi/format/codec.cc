/*
 * Turns a document or binder into little-endian bytes and back. Encode serialises the body first,
 * then puts a header of magic, version, kind, CRC-32 and body length in front of it. Decode checks
 * that header, then a Reader walks the body in exactly the order the Write functions used. Every
 * Reader step is bounds-checked and throws Malformed, which Decode turns into an empty result with
 * a reason, as it does for an allocation failure. Image pixels are stored deflated and inflated
 * back to exactly pixelWidth × pixelHeight × 3 bytes.
 */
#include "standins/xdwapi/format/codec.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace xdwformat {
namespace {

// Decode catches only this and std::bad_alloc, so any other exception still reaches its caller.
struct Malformed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Writer {
 public:
  void U16(std::uint16_t v) {
    out_ += static_cast<char>(v & 0xff);
    out_ += static_cast<char>(v >> 8);
  }
  void U32(std::uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    out_.append(reinterpret_cast<const char*>(b), 4);
  }
  void U64(std::uint64_t v) {
    U32(static_cast<std::uint32_t>(v));
    U32(static_cast<std::uint32_t>(v >> 32));
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void Count(std::size_t n) { U32(static_cast<std::uint32_t>(n)); }
  void Bytes(std::string_view s) {
    Count(s.size());
    out_.append(s);
  }
  std::string& Out() { return out_; }

 private:
  std::string out_;
};

// Walks the body with one cursor. Every read first checks that its bytes are there, so the view is
// never read past its end.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  std::uint32_t U32() {
    Need(4);
    auto b = reinterpret_cast<const unsigned char*>(in_.data() + pos_);
    pos_ += 4;
    // The top byte is widened before the shift, because shifting an int-promoted 0xff left by 24
    // would overflow a signed int.
    return b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t(b[3]) << 24);
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  // A count of items of at least `minItemSize` bytes each that must still fit.
  std::size_t Count(std::size_t minItemSize) {
    std::size_t n = U32();
    // Dividing rather than multiplying cannot overflow. With 20 bytes left and minItemSize 8, at
    // most 2 items fit, so a count of 3 is refused before any vector of that size is allocated.
    if (minItemSize > 0 && n > Left() / minItemSize) throw Malformed("count beyond the end of the file");
    return n;
  }
  std::string Bytes() {
    std::size_t n = Count(1);
    std::string s(in_.substr(pos_, n));
    pos_ += n;
    return s;
  }
  std::size_t Left() const { return in_.size() - pos_; }

 private:
  void Need(std::size_t n) const {
    if (Left() < n) throw Malformed("truncated");
  }
  std::string_view in_;
  std::size_t pos_ = 0;
};

void Check(bool ok, const char* what) {
  if (!ok) throw Malformed(what);
}

void WriteAttributes(Writer& w, const std::vector<Attribute>& attributes) {
  w.Count(attributes.size());
  for (const Attribute& a : attributes) {
    w.Bytes(a.name);
    w.Bytes(a.value);
  }
}

std::vector<Attribute> ReadAttributes(Reader& r) {
  std::vector<Attribute> out(r.Count(8));
  for (Attribute& a : out) {
    a.name = r.Bytes();
    Check(!a.name.empty(), "empty attribute name");
    a.value = r.Bytes();
  }
  return out;
}

// Into a buffer that grows as needed: a page picture packs to a small part of
// its size, and a buffer of the worst case would be the picture once more.
std::string Deflate(const std::string& raw) {
  z_stream zs{};
  if (deflateInit(&zs, Z_DEFAULT_COMPRESSION) != Z_OK) throw std::runtime_error("deflate failed");
  // Starts at the raw size, capped at 64 KiB, plus 64 bytes. A 1 MB picture begins with 65,600
  // bytes and grows only as output fills it.
  std::string out(std::min<std::size_t>(raw.size(), 1 << 16) + 64, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
  zs.avail_in = static_cast<uInt>(raw.size());
  int rc = Z_OK;
  // Z_OK and Z_BUF_ERROR both lead to another call, after the buffer is doubled if it is full.
  // Z_STREAM_END ends the loop, and any other code leaves it and throws.
  while (rc == Z_OK || rc == Z_BUF_ERROR) {
    if (zs.total_out == out.size()) out.resize(out.size() * 2);
    zs.next_out = reinterpret_cast<Bytef*>(out.data()) + zs.total_out;
    zs.avail_out = static_cast<uInt>(out.size() - zs.total_out);
    rc = deflate(&zs, Z_FINISH);
  }
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
  out.resize(zs.total_out);
  return out;
}

// Allocates exactly the expected size. uncompress fails when the data would run past it, and the
// size check refuses data that stops short.
std::string Inflate(const std::string& packed, std::size_t expected) {
  std::string out(expected, '\0');
  uLongf size = expected;
  int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(packed.data()),
                      packed.size());
  Check(rc == Z_OK && size == expected, "image pixels damaged");
  return out;
}

// ReadPage reads these fields in the same order. Changing one function without the other makes
// every file fail to decode.
void WritePage(Writer& w, const Page& p) {
  w.I32(p.width);
  w.I32(p.height);
  w.I32(p.rotation);
  w.Count(p.strokes.size());
  for (const Stroke& s : p.strokes) {
    w.I32(s.width);
    w.U32(s.color);
    w.Count(s.points.size());
    for (const Point& pt : s.points) {
      w.I32(pt.x);
      w.I32(pt.y);
    }
  }
  w.Count(p.images.size());
  for (const Image& im : p.images) {
    for (std::int32_t v : {im.x, im.y, im.width, im.height, im.pixelWidth, im.pixelHeight}) w.I32(v);
    w.Bytes(Deflate(im.rgb));
  }
  WriteAttributes(w, p.userAttributes);
  w.Count(p.annotations.size());
  for (const Annotation& a : p.annotations) {
    for (std::int32_t v : {a.type, a.x, a.y, a.width, a.height}) w.I32(v);
    w.Count(a.attributes.size());
    for (const AnnotationAttribute& at : a.attributes) {
      w.Bytes(at.name);
      w.I32(static_cast<std::int32_t>(at.type));
      w.I32(at.integer);
      w.Bytes(at.text);
    }
    WriteAttributes(w, a.userAttributes);
  }
}

Page ReadPage(Reader& r) {
  Page p;
  p.width = r.I32();
  p.height = r.I32();
  p.rotation = r.I32();
  Check(p.width > 0 && p.width <= kMaxPageSide && p.height > 0 && p.height <= kMaxPageSide, "page size out of range");
  Check(p.rotation == 0 || p.rotation == 90 || p.rotation == 180 || p.rotation == 270, "bad rotation");
  // The smallest encoded sizes that Count needs: a stroke is width, colour and point count (12
  // bytes), and a point is two ints (8 bytes).
  p.strokes.resize(r.Count(12));
  for (Stroke& s : p.strokes) {
    s.width = r.I32();
    s.color = r.U32();
    Check(s.width >= 0 && s.width <= kMaxPageSide && s.color <= 0xffffff, "bad stroke");
    s.points.resize(r.Count(8));
    for (Point& pt : s.points) {
      pt.x = r.I32();
      pt.y = r.I32();
    }
  }
  p.images.resize(r.Count(28));
  for (Image& im : p.images) {
    for (std::int32_t* v : {&im.x, &im.y, &im.width, &im.height, &im.pixelWidth, &im.pixelHeight}) *v = r.I32();
    // The product is taken in 64 bits, since 40,000 × 40,000 overflows a 32-bit int.
    // kMaxImagePixels caps it before any buffer is sized from it.
    Check(im.width > 0 && im.height > 0 && im.pixelWidth > 0 && im.pixelWidth <= kMaxImageSide &&
              im.pixelHeight > 0 && im.pixelHeight <= kMaxImageSide &&
              std::int64_t(im.pixelWidth) * im.pixelHeight <= kMaxImagePixels,
          "bad image size");
    // An example of the check below: 100 × 100 pixels need 30,000 bytes. So 29 packed bytes
    // (29,992 after × 1032 + 64) are refused and 30 are accepted. This keeps a few bytes from
    // making Inflate allocate up to 192 MB.
    std::string packed = r.Bytes();
    // Deflate packs at most about 1032:1; more promised pixels than that is a lie.
    Check(std::int64_t(packed.size()) * 1032 + 64 >= std::int64_t(im.pixelWidth) * im.pixelHeight * 3,
          "image pixels damaged");
    im.rgb = Inflate(packed, std::size_t(im.pixelWidth) * im.pixelHeight * 3);
  }
  p.userAttributes = ReadAttributes(r);
  // 24 and 16 are lower bounds on the encoded size of an annotation and of one of its attributes.
  p.annotations.resize(r.Count(24));
  for (Annotation& a : p.annotations) {
    for (std::int32_t* v : {&a.type, &a.x, &a.y, &a.width, &a.height}) *v = r.I32();
    Check(a.width >= 0 && a.height >= 0, "bad annotation box");
    a.attributes.resize(r.Count(16));
    for (AnnotationAttribute& at : a.attributes) {
      at.name = r.Bytes();
      std::int32_t type = r.I32();
      // Only the two ValueType values pass, so the cast below never yields an unnamed enumerator.
      Check(!at.name.empty() && (type == 0 || type == 1), "bad annotation attribute");
      at.type = static_cast<ValueType>(type);
      at.integer = r.I32();
      at.text = r.Bytes();
    }
    a.userAttributes = ReadAttributes(r);
  }
  return p;
}

// The order is name, attributes, then pages, which differs from the struct's field order.
// ReadDocument mirrors it.
void WriteDocument(Writer& w, const Document& d) {
  w.Bytes(d.name);
  WriteAttributes(w, d.userAttributes);
  w.Count(d.pages.size());
  for (const Page& p : d.pages) WritePage(w, p);
}

Document ReadDocument(Reader& r) {
  Document d;
  d.name = r.Bytes();
  d.userAttributes = ReadAttributes(r);
  d.pages.resize(r.Count(28));
  for (Page& p : d.pages) p = ReadPage(r);
  return d;
}

std::uint32_t Crc(std::string_view bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most uInt bytes per call.
  while (!bytes.empty()) {
    // Chunks of 1 GiB keep each length within uInt. Chaining the running crc across calls gives
    // the same value as a single call.
    uInt n = static_cast<uInt>(std::min<std::size_t>(bytes.size(), 1u << 30));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), n);
    bytes.remove_prefix(n);
  }
  return static_cast<std::uint32_t>(crc);
}

}  // namespace

std::uint32_t BodyCrc(std::string_view file) { return Crc(file.size() > kHeaderSize ? file.substr(kHeaderSize) : ""); }

std::string Encode(const Content& content) {
  Writer body;
  if (content.kind == Kind::Binder) {
    WriteAttributes(body, content.binder.userAttributes);
    body.Count(content.binder.documents.size());
    for (const Document& d : content.binder.documents) WriteDocument(body, d);
  } else {
    WriteDocument(body, content.document);
  }
  Writer head;
  head.Out().append(kMagic, sizeof kMagic);
  head.U16(kVersion);
  head.U16(static_cast<std::uint16_t>(content.kind));
  head.U32(Crc(body.Out()));
  head.U64(body.Out().size());
  return head.Out() + body.Out();
}

std::optional<Content> Decode(std::string_view bytes, std::string* why) {
  try {
    // The header holds 8 magic bytes, the version at 8, the kind at 10, the CRC at 12 and a 64-bit
    // length at 16. Input shorter than 24 bytes stops here.
    Check(bytes.size() >= kHeaderSize && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0,
          "not a stand-in document or binder");
    auto u16 = [&](std::size_t at) {
      return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                        (static_cast<unsigned char>(bytes[at + 1]) << 8));
    };
    Check(u16(8) == kVersion, "unknown format version");
    std::uint16_t kind = u16(10);
    Check(kind == std::uint16_t(Kind::Document) || kind == std::uint16_t(Kind::Binder), "unknown kind");
    Reader head(bytes.substr(kCrcOffset, 12));
    std::uint32_t crc = head.U32();
    std::uint64_t length = head.U32();
    length |= std::uint64_t(head.U32()) << 32;
    std::string_view body = bytes.substr(kHeaderSize);
    // The stated length must equal what follows the header, so truncated and padded files are
    // refused before the CRC is computed.
    Check(length == body.size(), "truncated or padded");
    Check(crc == Crc(body), "checksum mismatch");

    Reader r(body);
    Content c;
    c.kind = static_cast<Kind>(kind);
    if (c.kind == Kind::Binder) {
      c.binder.userAttributes = ReadAttributes(r);
      c.binder.documents.resize(r.Count(12));
      for (Document& d : c.binder.documents) d = ReadDocument(r);
    } else {
      c.document = ReadDocument(r);
    }
    // A body whose CRC matched is still refused when bytes are left after its last field.
    Check(r.Left() == 0, "trailing bytes");
    return c;
  } catch (const Malformed& e) {
    if (why) *why = e.what();
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    if (why) *why = "too large";
    return std::nullopt;
  }
}

}  // namespace xdwformat
