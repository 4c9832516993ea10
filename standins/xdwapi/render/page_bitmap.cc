/*
 * Draws one page into an RGB raster at a given resolution, and writes rasters out as BMP files.
 * RenderPage sizes a white Canvas from the page and builds a Turn from its rotation. It then
 * paints images, strokes and annotations in that order, so later layers cover earlier ones. Images
 * and strokes are mapped through the Turn, while annotations are placed in the shown frame as they
 * stand. All drawing goes through Canvas, which clips to the raster. EncodeBmp only reads a
 * finished raster and does no rendering.
 */
#include "standins/xdwapi/render/page_bitmap.h"

#include <algorithm>
#include <cmath>

#include "standins/xdwapi/render/text_box.h"

namespace xdwrender {
namespace {

class Canvas {
 public:
  // Starts all white, every byte 0xff.
  Canvas(std::int32_t w, std::int32_t h) : raster_{w, h, std::string(std::size_t(w) * h * 3, '\xff')} {}
  // Pixels outside the raster are ignored, and this is what clips all drawing. The colour is
  // 0xRRGGBB.
  void Set(std::int64_t x, std::int64_t y, std::uint32_t rgb) {
    if (x < 0 || y < 0 || x >= raster_.width || y >= raster_.height) return;
    char* p = &raster_.rgb[(std::size_t(y) * raster_.width + x) * 3];
    p[0] = static_cast<char>(rgb >> 16);
    p[1] = static_cast<char>(rgb >> 8);
    p[2] = static_cast<char>(rgb);
  }
  // Paints the half-open rectangle [x0, x1) x [y0, y1), clamped to the raster first. An empty or
  // inverted rectangle paints nothing.
  void Fill(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::uint32_t rgb) {
    x0 = std::max<std::int64_t>(x0, 0);
    y0 = std::max<std::int64_t>(y0, 0);
    x1 = std::min<std::int64_t>(x1, raster_.width);
    y1 = std::min<std::int64_t>(y1, raster_.height);
    for (std::int64_t y = y0; y < y1; ++y)
      for (std::int64_t x = x0; x < x1; ++x) Set(x, y, rgb);
  }
  Raster& Result() { return raster_; }

 private:
  Raster raster_;
};

// Turns points of the unturned frame into the frame as shown, and back.
struct Turn {
  std::int32_t rotation;
  // w0 and h0 are the page's size before turning, so at 90 and 270 they are the stored height and
  // width. At 90, a point (x, y) goes to (h0 - y, x), so the top-left corner moves to the
  // top-right. Back is the exact inverse of Forward. Any rotation other than 90, 180 and 270
  // leaves points unchanged.
  double w0, h0;  // the unturned page
  void Forward(double x, double y, double& X, double& Y) const {
    switch (rotation) {
      case 90: X = h0 - y, Y = x; break;
      case 180: X = w0 - x, Y = h0 - y; break;
      case 270: X = y, Y = w0 - x; break;
      default: X = x, Y = y;
    }
  }
  void Back(double X, double Y, double& x, double& y) const {
    switch (rotation) {
      case 90: x = Y, y = h0 - X; break;
      case 180: x = w0 - X, y = h0 - Y; break;
      case 270: x = w0 - Y, y = X; break;
      default: x = X, y = Y;
    }
  }
};

void DrawStroke(Canvas& c, const xdwformat::Stroke& s, const Turn& turn, double scale) {
  // The radius is in pixels and never below half a pixel, so a zero-width pen still marks one
  // pixel.
  double r = std::max(0.5, s.width * scale / 2);
  auto stamp = [&](double cx, double cy) {
    // Each stamp is a square about 2r across around the centre. Its edges are rounded to pixel
    // edges and it is at least one pixel each way.
    std::int64_t x0 = std::llround(std::floor(cx - r + 0.5)), y0 = std::llround(std::floor(cy - r + 0.5));
    std::int64_t x1 = std::max<std::int64_t>(x0 + 1, std::llround(std::floor(cx + r + 0.5)));
    std::int64_t y1 = std::max<std::int64_t>(y0 + 1, std::llround(std::floor(cy + r + 0.5)));
    c.Fill(x0, y0, x1, y1, s.color);
  };
  for (std::size_t i = 0; i < s.points.size(); ++i) {
    double ax, ay, bx, by;
    const xdwformat::Point& a = s.points[i];
    // Each point is joined to the next. The last point is paired with itself, so a one-point
    // stroke is a single stamp.
    const xdwformat::Point& b = s.points[i + 1 < s.points.size() ? i + 1 : i];
    turn.Forward(a.x, a.y, ax, ay);
    turn.Forward(b.x, b.y, bx, by);
    ax *= scale, ay *= scale, bx *= scale, by *= scale;
    // One stamp per pixel along the longer axis, capped at a million. A segment 80 pixels long
    // gets 81 stamps, at t = 0, 1/80, ..., 1.
    double steps = std::ceil(std::max(std::fabs(bx - ax), std::fabs(by - ay)));
    steps = std::min(steps, 1e6);
    for (double k = 0; k <= steps; ++k) {
      double t = steps == 0 ? 0 : k / steps;
      stamp(ax + (bx - ax) * t, ay + (by - ay) * t);
    }
  }
}

void DrawImage(Canvas& c, const xdwformat::Image& im, const Turn& turn, double scale) {
  // The image box is turned corner by corner, and its bounding box is scaled to pixels. Only
  // pixels that can show the image are visited.
  double corners[4][2] = {{double(im.x), double(im.y)},
                          {double(im.x) + im.width, double(im.y)},
                          {double(im.x), double(im.y) + im.height},
                          {double(im.x) + im.width, double(im.y) + im.height}};
  double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
  for (auto& p : corners) {
    double X, Y;
    turn.Forward(p[0], p[1], X, Y);
    minX = std::min(minX, X), maxX = std::max(maxX, X), minY = std::min(minY, Y), maxY = std::max(maxY, Y);
  }
  std::int64_t px0 = std::max<std::int64_t>(0, std::llround(std::floor(minX * scale)));
  std::int64_t py0 = std::max<std::int64_t>(0, std::llround(std::floor(minY * scale)));
  std::int64_t px1 = std::min<std::int64_t>(c.Result().width, std::llround(std::ceil(maxX * scale)));
  std::int64_t py1 = std::min<std::int64_t>(c.Result().height, std::llround(std::ceil(maxY * scale)));
  for (std::int64_t py = py0; py < py1; ++py) {
    for (std::int64_t px = px0; px < px1; ++px) {
      double x, y;
      // Each pixel centre is mapped back into unturned page space and takes the nearest source
      // pixel. Centres outside the image box are skipped.
      turn.Back((px + 0.5) / scale, (py + 0.5) / scale, x, y);
      double u = (x - im.x) / im.width, v = (y - im.y) / im.height;
      if (u < 0 || u >= 1 || v < 0 || v >= 1) continue;
      // The min stops a u just below 1 from landing one column past the last source column.
      std::size_t sx = std::min<std::size_t>(std::size_t(u * im.pixelWidth), im.pixelWidth - 1);
      std::size_t sy = std::min<std::size_t>(std::size_t(v * im.pixelHeight), im.pixelHeight - 1);
      const unsigned char* s = reinterpret_cast<const unsigned char*>(&im.rgb[(sy * im.pixelWidth + sx) * 3]);
      c.Set(px, py, (std::uint32_t(s[0]) << 16) | (s[1] << 8) | s[2]);
    }
  }
}

// A byte's glyph: 3 x 5 blocks chosen by a hash of the byte.
std::uint32_t GlyphBits(unsigned char b) {
  // Fifteen bits of the hash pick which of the 3 x 5 blocks are ink: bit gy * 3 + gx is column gx
  // of row gy.
  std::uint32_t h = (b + 1u) * 2654435761u;
  std::uint32_t bits = (h >> 9) & 0x7fff;
  return bits ? bits : 0x2492;  // never an empty glyph
}

void DrawAnnotation(Canvas& c, const xdwformat::Annotation& a, double scale) {
  TextStyle style = StyleOf(a);
  // backColor is 0x00BBGGRR, so it is reordered to the canvas's 0xRRGGBB: 0x0000ff becomes
  // 0xff0000.
  if (style.backColor != 0x010101) {
    std::uint32_t bgr = static_cast<std::uint32_t>(style.backColor);
    std::uint32_t rgb = ((bgr & 0xff) << 16) | (bgr & 0xff00) | ((bgr >> 16) & 0xff);
    c.Fill(std::llround(a.x * scale), std::llround(a.y * scale), std::llround((double(a.x) + a.width) * scale),
           std::llround((double(a.y) + a.height) * scale), rgb);
  }
  // Uses the same em and line split as text_box, so each byte's cell is em / 2 wide and em high,
  // matching the box that FitTextBox computes.
  double em = EmOf(style.fontSize);
  bool bold = (style.fontStyle & 2) != 0;
  std::vector<std::string_view> lines = LinesOf(style.text);
  for (std::size_t row = 0; row < lines.size(); ++row) {
    for (std::size_t col = 0; col < lines[row].size(); ++col) {
      unsigned char b = static_cast<unsigned char>(lines[row][col]);
      if (b == ' ') continue;
      double cellX = a.x + col * em / 2, cellY = a.y + row * em;
      // Plain blocks are an eighth of an em wide and start em / 16 into the cell. Bold blocks are
      // em / 6 wide and fill the half-em cell. The five rows are em / 6 high and start em / 12
      // down, which leaves the same margin below.
      double bw = em / 2 / (bold ? 3 : 4), bh = em / 6;  // blocks of a 3 x 5 grid inside the cell
      std::uint32_t bits = GlyphBits(b);
      for (int gy = 0; gy < 5; ++gy)
        for (int gx = 0; gx < 3; ++gx)
          if (bits & (1u << (gy * 3 + gx))) {
            double x0 = cellX + (bold ? 0 : em / 16) + gx * bw, y0 = cellY + em / 12 + gy * bh;
            // Each block covers at least one pixel, so small fonts at low dpi still leave ink.
            // Blocks are always black.
            std::int64_t px0 = std::llround(x0 * scale), py0 = std::llround(y0 * scale);
            c.Fill(px0, py0, std::max<std::int64_t>(px0 + 1, std::llround((x0 + bw) * scale)),
                   std::max<std::int64_t>(py0 + 1, std::llround((y0 + bh) * scale)), 0);
          }
    }
  }
}

void Put16(std::string& out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<char>(v);
  out[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& out, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) out[at + k] = static_cast<char>(v >> (8 * k));
}

}  // namespace

// Rounded to the nearest pixel: 29700 at 100 dpi gives (2970000 + 1270) / 2540 = 1169. A result of
// 0 becomes 1.
std::int32_t PixelsOf(std::int32_t length, std::int32_t dpi) {
  return static_cast<std::int32_t>(std::max<std::int64_t>(1, (std::int64_t(length) * dpi + 1270) / 2540));
}

std::optional<Raster> RenderPage(const xdwformat::Page& page, std::int32_t dpi) {
  std::int32_t w = PixelsOf(page.width, dpi), h = PixelsOf(page.height, dpi);
  // The product is checked in 64 bits before the canvas is allocated.
  if (std::int64_t(w) * h > kMaxRenderPixels) return std::nullopt;
  Canvas canvas(w, h);
  bool sideways = page.rotation == 90 || page.rotation == 270;
  // The stored size is the page as shown, so for a sideways page the unturned width is the shown
  // height.
  Turn turn{page.rotation, double(sideways ? page.height : page.width), double(sideways ? page.width : page.height)};
  // Pixels per 1/100 mm.
  double scale = dpi / 2540.0;
  for (const xdwformat::Image& im : page.images) DrawImage(canvas, im, turn, scale);
  for (const xdwformat::Stroke& s : page.strokes) DrawStroke(canvas, s, turn, scale);
  for (const xdwformat::Annotation& a : page.annotations) DrawAnnotation(canvas, a, scale);
  return std::move(canvas.Result());
}

std::string EncodeBmp(const Raster& r, std::int32_t dpi, ColourMode mode) {
  int bits = mode == ColourMode::Colour ? 24 : mode == ColourMode::Grey ? 8 : 1;
  std::size_t paletteEntries = bits == 24 ? 0 : bits == 8 ? 256 : 2;
  // Rows are padded to 4 bytes, the same rule DecodeBmp uses: 37 pixels at 24 bits take 112 bytes.
  std::size_t row = (std::size_t(r.width) * bits + 31) / 32 * 4;
  std::size_t offset = 54 + paletteEntries * 4;
  // The buffer starts zero-filled. Row padding therefore stays 0, and at 1 bit every pixel not set
  // below is palette entry 0, black.
  std::string out(offset + row * r.height, '\0');
  out[0] = 'B', out[1] = 'M';
  Put32(out, 2, static_cast<std::uint32_t>(out.size()));
  Put32(out, 10, static_cast<std::uint32_t>(offset));
  Put32(out, 14, 40);
  Put32(out, 18, r.width);
  Put32(out, 22, r.height);
  Put16(out, 26, 1);
  Put16(out, 28, static_cast<std::uint16_t>(bits));
  Put32(out, 34, static_cast<std::uint32_t>(row * r.height));
  // Pixels per metre, rounded: 100 dpi gives 3937 and 96 dpi gives 3780, and DecodeBmp turns both
  // back into the same dpi.
  std::uint32_t ppm = static_cast<std::uint32_t>(std::lround(dpi / 0.0254));
  Put32(out, 38, ppm);
  Put32(out, 42, ppm);
  Put32(out, 46, static_cast<std::uint32_t>(paletteEntries));
  for (std::size_t i = 0; i < paletteEntries; ++i) {
    // The grey palette maps entry i to (i, i, i). The two-entry palette is black, then white. The
    // fourth byte of each entry stays 0.
    unsigned char g = bits == 8 ? static_cast<unsigned char>(i) : (i ? 255 : 0);
    out[54 + i * 4] = out[55 + i * 4] = out[56 + i * 4] = static_cast<char>(g);
  }
  for (std::int32_t y = 0; y < r.height; ++y) {
    // A positive height in the header means bottom-up, so raster row y goes to file row height - 1
    // - y.
    char* dst = &out[offset + std::size_t(r.height - 1 - y) * row];
    const unsigned char* src = reinterpret_cast<const unsigned char*>(&r.rgb[std::size_t(y) * r.width * 3]);
    for (std::int32_t x = 0; x < r.width; ++x) {
      const unsigned char* p = src + std::size_t(x) * 3;
      if (bits == 24) {
        // BMP stores blue, green, red, the reverse of the raster.
        dst[x * 3] = static_cast<char>(p[2]);
        dst[x * 3 + 1] = static_cast<char>(p[1]);
        dst[x * 3 + 2] = static_cast<char>(p[0]);
        continue;
      }
      // Integer luma: white gives 255 and black gives 0, so black ink on white reads back
      // unchanged at 8 and 1 bits.
      unsigned grey = (299u * p[0] + 587u * p[1] + 114u * p[2]) / 1000u;
      if (bits == 8)
        dst[x] = static_cast<char>(grey);
      else if (grey >= 128)
        dst[x / 8] = static_cast<char>(dst[x / 8] | (0x80 >> (x % 8)));
    }
  }
  return out;
}

}  // namespace xdwrender
