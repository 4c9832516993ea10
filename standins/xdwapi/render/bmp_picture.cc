/*
 * Reads a BMP byte string into a top-row-first RGB picture, and turns a picture into a page that
 * one image exactly covers. DecodeBmp checks every header field and every size against the buffer
 * before it reads any pixel, and gives nothing when a check fails. PageOfPicture then uses the
 * resolution DecodeBmp derived to size the page. The two are used in that order.
 */
#include "standins/xdwapi/render/bmp_picture.h"

#include <cmath>

namespace xdwrender {
namespace {

// Little-endian read. The top byte is widened to 32 bits first, so shifting it by 24 stays
// unsigned. The caller must already know that at + 4 fits in b.
std::uint32_t U32(std::string_view b, std::size_t at) {
  auto p = reinterpret_cast<const unsigned char*>(b.data() + at);
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t U16(std::string_view b, std::size_t at) {
  auto p = reinterpret_cast<const unsigned char*>(b.data() + at);
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Converts pixels per metre to dpi, rounded: 3937 gives 100 and 3780 gives 96. Zero, negative or
// huge values fall back to 96.
std::int32_t DpiOf(std::int32_t ppm) {
  long dpi = std::lround(ppm * 0.0254);
  return dpi > 0 && dpi <= 100000 ? static_cast<std::int32_t>(dpi) : 96;
}

}  // namespace

std::optional<Picture> DecodeBmp(std::string_view b) {
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
  std::uint32_t offset = U32(b, 10), header = U32(b, 14);
  std::int32_t width = static_cast<std::int32_t>(U32(b, 18)), height = static_cast<std::int32_t>(U32(b, 22));
  std::uint16_t planes = U16(b, 26), bits = U16(b, 28);
  std::uint32_t compression = U32(b, 30), used = U32(b, 46);
  // The info header must fit after the 14-byte file header. The earlier size check of at least 54
  // keeps the subtraction from wrapping.
  if (header < 40 || header > b.size() - 14 || planes != 1) return std::nullopt;
  if (width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
  // A negative height marks rows stored top first; rows is its magnitude.
  bool topDown = height < 0;
  std::int64_t rows = topDown ? -std::int64_t(height) : height;
  if (width > xdwformat::kMaxImageSide || rows > xdwformat::kMaxImageSide ||
      width * rows > xdwformat::kMaxImagePixels)
    return std::nullopt;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
  if (!(compression == 0 || (compression == 3 && bits == 32))) return std::nullopt;
  std::size_t entries = 0;
  std::size_t paletteAt = 14 + std::size_t(header);
  if (bits <= 8) {
    // Paletted depths have 2^bits entries, or fewer when the colours-used field at offset 46 says
    // so. The whole palette must lie inside the buffer.
    entries = std::size_t(1) << bits;
    if (used > 0 && used < entries) entries = used;
    if (paletteAt + entries * 4 > b.size()) return std::nullopt;
  }
  // With bit fields the masks are skipped, not applied; the pixels are still read as blue, green,
  // red.
  if (compression == 3 && header == 40) paletteAt += 12;  // the three masks follow the header
  // Rows are padded to 4 bytes: 5 pixels at 24 bits take (120 + 31) / 32 * 4 = 16 bytes.
  std::size_t row = (std::size_t(width) * bits + 31) / 32 * 4;
  // Checking by division keeps row * rows from overflowing. The pixels must start after the
  // palette, and every row must fit before the end.
  if (offset < paletteAt + entries * 4 || offset > b.size() || (b.size() - offset) / row < std::size_t(rows))
    return std::nullopt;

  Picture pic;
  pic.width = width;
  pic.height = static_cast<std::int32_t>(rows);
  pic.dpiX = DpiOf(static_cast<std::int32_t>(U32(b, 38)));
  pic.dpiY = DpiOf(static_cast<std::int32_t>(U32(b, 42)));
  pic.rgb.assign(std::size_t(width) * rows * 3, '\0');
  auto data = reinterpret_cast<const unsigned char*>(b.data());
  for (std::int64_t y = 0; y < rows; ++y) {
    // Bottom-up files store the last row first, so output row y reads file row rows - 1 - y.
    const unsigned char* src = data + offset + std::size_t(topDown ? y : rows - 1 - y) * row;
    char* dst = &pic.rgb[std::size_t(y) * width * 3];
    for (std::int32_t x = 0; x < width; ++x) {
      unsigned char r, g, bl;
      if (bits >= 24) {
        const unsigned char* p = src + std::size_t(x) * (bits / 8);
        bl = p[0], g = p[1], r = p[2];
      } else {
        // Four-bit pixels take the high nibble first and one-bit pixels the high bit first. An
        // index past the palette reads as black.
        std::size_t index = bits == 8 ? src[x] : bits == 4 ? (src[x / 2] >> (x % 2 ? 0 : 4)) & 0xf
                                                            : (src[x / 8] >> (7 - x % 8)) & 1;
        if (index >= entries) {
          r = g = bl = 0;
        } else {
          const unsigned char* p = data + paletteAt + index * 4;
          bl = p[0], g = p[1], r = p[2];
        }
      }
      dst[x * 3] = static_cast<char>(r);
      dst[x * 3 + 1] = static_cast<char>(g);
      dst[x * 3 + 2] = static_cast<char>(bl);
    }
  }
  return pic;
}

std::optional<xdwformat::Page> PageOfPicture(Picture picture) {
  // Rounded to the nearest 1/100 mm: 37 pixels at 150 dpi give (93980 + 75) / 150 = 627. Each side
  // is then raised to at least 1.
  std::int64_t w = (std::int64_t(picture.width) * 2540 + picture.dpiX / 2) / picture.dpiX;
  std::int64_t h = (std::int64_t(picture.height) * 2540 + picture.dpiY / 2) / picture.dpiY;
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  if (w > xdwformat::kMaxPageSide || h > xdwformat::kMaxPageSide) return std::nullopt;
  xdwformat::Page page;
  page.width = static_cast<std::int32_t>(w);
  page.height = static_cast<std::int32_t>(h);
  xdwformat::Image image;
  image.width = page.width;
  image.height = page.height;
  image.pixelWidth = picture.width;
  image.pixelHeight = picture.height;
  image.rgb = std::move(picture.rgb);
  page.images.push_back(std::move(image));
  return page;
}

}  // namespace xdwrender
