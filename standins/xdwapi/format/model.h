#pragma once
// What a stand-in document or binder holds. Lengths are in 1/100 mm, angles in
// clockwise degrees; attribute names and annotation strings are kept as the
// caller's ANSI bytes, document names as UTF-8.
#include <cstdint>
#include <string>
#include <vector>

namespace xdwformat {

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const Point&) const = default;
};

// A polyline drawn with a round pen.
struct Stroke {
  std::int32_t width = 25;      // pen width
  std::uint32_t color = 0;      // 0xRRGGBB
  std::vector<Point> points;
  bool operator==(const Stroke&) const = default;
};

// A picture placed in a box of the page.
struct Image {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t pixelWidth = 0;
  std::int32_t pixelHeight = 0;
  std::string rgb;  // top row first, three bytes (red, green, blue) per pixel, no padding
  bool operator==(const Image&) const = default;
};

// A user attribute: any bytes under a name.
struct Attribute {
  std::string name;
  std::string value;
  bool operator==(const Attribute&) const = default;
};

enum class ValueType : std::int32_t { Integer = 0, String = 1 };

// One of the "%" attributes of an annotation.
struct AnnotationAttribute {
  std::string name;
  ValueType type = ValueType::Integer;
  std::int32_t integer = 0;
  std::string text;  // ANSI bytes, without the terminating NUL
  bool operator==(const AnnotationAttribute&) const = default;
};

inline constexpr std::int32_t kTextAnnotation = 0x8011;

struct Annotation {
  std::int32_t type = kTextAnnotation;
  std::int32_t x = 0;  // top-left corner on the page as shown
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<AnnotationAttribute> attributes;  // in the order they were first set
  std::vector<Attribute> userAttributes;
  bool operator==(const Annotation&) const = default;
};

// `width` and `height` are the page as shown. Strokes and images are drawn in
// the page's unturned frame and turned by `rotation` when shown; annotations
// live in the shown frame.
struct Page {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t rotation = 0;  // 0, 90, 180 or 270
  std::vector<Stroke> strokes;
  std::vector<Image> images;
  std::vector<Attribute> userAttributes;
  std::vector<Annotation> annotations;
  bool operator==(const Page&) const = default;
};

struct Document {
  std::string name;  // only inside a binder
  std::vector<Page> pages;
  std::vector<Attribute> userAttributes;
  bool operator==(const Document&) const = default;
};

struct Binder {
  std::vector<Document> documents;
  std::vector<Attribute> userAttributes;
  bool operator==(const Binder&) const = default;
};

enum class Kind : std::uint16_t { Document = 1, Binder = 2 };

// The content of one file: a document, or a binder of documents.
struct Content {
  Kind kind = Kind::Document;
  Document document;  // when kind is Document
  Binder binder;      // when kind is Binder
  bool operator==(const Content&) const = default;
};

// Limits that every valid file keeps; the reader refuses anything beyond them.
inline constexpr std::int32_t kMaxPageSide = 500'000;        // 5 m
inline constexpr std::int32_t kMaxImageSide = 40'000;        // pixels
inline constexpr std::int64_t kMaxImagePixels = 64'000'000;

}  // namespace xdwformat
