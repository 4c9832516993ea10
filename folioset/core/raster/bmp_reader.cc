/*
 * Turns a BMP file into an ink mask, one byte per pixel, rows top first. The BmpRows constructor
 * reads and checks the 54-byte header, builds a per-index ink table for palette depths and sizes a
 * buffer for a piece of whole rows. ReadRow then hands out rows top to bottom and calls ReadPiece
 * whenever the held rows run out, so only one piece is ever in memory. ReadBmpAsInk calls ReadRow
 * once per row to fill a whole mask.
 */
#include <algorithm>
#include <array>

#include "folioset/core/operation_error.h"
#include "folioset/core/raster/ink_rows.h"
#include "folioset/core/raster/raster.h"
#include "platform/file.h"

namespace folioset::Raster {
namespace {

// The file is read in pieces of about this many bytes (whole rows): a page's
// file never lies in memory whole.
constexpr std::int64_t kPieceBytes = 256 * 1024;
// The 14-byte file header plus a 40-byte info header; every field read sits in these bytes,
// whatever header size the file declares.
constexpr std::size_t kHeaderBytes = 54;

// Little-endian fields at fixed positions of the first bytes.
std::int32_t I32(const std::uint8_t* header, std::size_t at) {
  // Built from the highest byte (at + 3) down, so header[at] ends lowest; the cast back to signed
  // keeps negative heights.
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | header[at + i];
  return static_cast<std::int32_t>(v);
}
std::int16_t I16(const std::uint8_t* header, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(header[at] | (header[at + 1] << 8)));
}

// Reads until `size` bytes are in or the file ends; the count read.
std::size_t ReadFully(platform::File& file, std::uint8_t* buffer, std::size_t size) {
  std::size_t have = 0;
  while (have < size) {
    const std::size_t n = file.Read(buffer + have, size - have);
    // A zero-byte read is taken as the end of the file; callers compare the count with what they
    // asked for.
    if (n == 0) break;
    have += n;
  }
  return have;
}

// The same as Grey(red, green, blue) < kInkBelowGrey, without the division.
inline bool IsInk(unsigned red, unsigned green, unsigned blue) {
  return 299 * red + 587 * green + 114 * blue < 1000u * kInkBelowGrey;
}

// Whether each palette index is ink; indexes beyond the palette are paper,
// entries past the end of the file black.
std::array<std::uint8_t, 256> PaletteInk(platform::File& file, std::int64_t length, std::int32_t headerSize,
                                         int bitsPerPixel, std::int32_t coloursUsed) {
  // Two to the depth, cut to coloursUsed when that is positive and smaller: 8 bits with
  // coloursUsed 16 gives 16 entries, with 0 or 300 gives 256.
  int entries = 1 << bitsPerPixel;
  if (coloursUsed > 0 && coloursUsed < entries) entries = coloursUsed;
  std::array<std::uint8_t, 256> ink{};
  // Indexes below entries start as ink, so an entry the file cuts off counts as black; indexes at
  // or past entries stay paper.
  for (int i = 0; i < 256; ++i) ink[i] = i < entries;  // unread entries stay black
  const std::int64_t start = 14 + static_cast<std::int64_t>(headerSize);
  std::array<std::uint8_t, 4 * 256> bytes{};
  // No more than the palette and never past the file's end; a start beyond the end reads nothing.
  const auto wanted = static_cast<std::size_t>(std::clamp<std::int64_t>(length - start, 0, 4 * entries));
  file.Seek(start);
  const std::size_t have = ReadFully(file, bytes.data(), wanted);
  for (int i = 0; i < entries; ++i) {
    const std::size_t at = 4 * static_cast<std::size_t>(i);
    // An entry needs its blue, green and red bytes (at, at + 1, at + 2) inside what was read; its
    // fourth byte is ignored.
    if (at + 2 >= have) break;
    ink[i] = IsInk(bytes[at + 2], bytes[at + 1], bytes[at]);
  }
  return ink;
}

void FillRow(const std::uint8_t* row, std::uint8_t* out, std::int32_t width, int bitsPerPixel,
             const std::array<std::uint8_t, 256>& paletteInk) {
  switch (bitsPerPixel) {
    case 1:
      // Highest bit first: pixel 0 is bit 7 of byte 0, pixel 9 is bit 6 of byte 1.
      for (std::int32_t x = 0; x < width; ++x) out[x] = paletteInk[(row[x / 8] >> (7 - x % 8)) & 1];
      break;
    case 4:
      for (std::int32_t x = 0; x < width; ++x)
        out[x] = paletteInk[x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F];
      break;
    case 8:
      for (std::int32_t x = 0; x < width; ++x) out[x] = paletteInk[row[x]];
      break;
    case 24:
      for (std::int32_t x = 0; x < width; ++x, row += 3) out[x] = IsInk(row[2], row[1], row[0]);
      break;
    // Only 32 bits gets here, the constructor having refused other depths; each pixel's fourth
    // byte is skipped and bit-field masks are not consulted.
    default:
      for (std::int32_t x = 0; x < width; ++x, row += 4) out[x] = IsInk(row[2], row[1], row[0]);
  }
}

}  // namespace

BmpRows::BmpRows(const std::string& path)
    : file_(platform::File::Open(path, platform::Access::Read, platform::Share::All,
                                 platform::Disposition::OpenExisting)) {
  const std::int64_t length = file_.Size();
  std::uint8_t header[kHeaderBytes];
  if (length < static_cast<std::int64_t>(kHeaderBytes) || ReadFully(file_, header, kHeaderBytes) < kHeaderBytes ||
      header[0] != 'B' || header[1] != 'M')
    throw OperationError("BMP として読めません: " + path);

  const std::int32_t offset = I32(header, 10);
  const std::int32_t headerSize = I32(header, 14);
  const std::int32_t width = I32(header, 18);
  const std::int32_t storedHeight = I32(header, 22);
  const int bitsPerPixel = I16(header, 28);
  const std::int32_t compression = I32(header, 30);
  const std::int32_t coloursUsed = I32(header, 46);

  // INT32_MIN has no positive counterpart, so negating it below could not give the height.
  if (storedHeight == INT32_MIN || width <= 0 || storedHeight == 0)
    throw OperationError("BMP の寸法が読めません (" + std::to_string(width) + "x" + std::to_string(storedHeight) +
                         "): " + path);
  const bool topFirst = storedHeight < 0;
  const std::int32_t height = topFirst ? -storedHeight : storedHeight;
  // Multiplied in 64 bits so the product cannot overflow before the comparison.
  if (static_cast<std::int64_t>(width) * height > kMaxBmpPixels)
    throw OperationError("画像が大きすぎます (" + std::to_string(width) + "x" + std::to_string(height) +
                         ")。--dpi を下げてお試しください。");
  // Checked before the depth, so a file wrong in both is named for its compression.
  if (compression != 0 && compression != 3)
    throw OperationError("圧縮された BMP には未対応です (compression=" + std::to_string(compression) + "): " + path);
  if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32)
    throw OperationError("未対応のビット深度です (" + std::to_string(bitsPerPixel) + "bpp): " + path);
  // The info header must be at least the 12-byte core size and fit in the file; the pixels must
  // start after both headers and before the end.
  if (headerSize < 12 || headerSize > length - 14 || offset < static_cast<std::int64_t>(headerSize) + 14 ||
      offset >= length)
    throw OperationError("BMP のヘッダが壊れています: " + path);

  if (bitsPerPixel <= 8) paletteInk_ = PaletteInk(file_, length, headerSize, bitsPerPixel, coloursUsed);

  // Rows are padded to whole four-byte words: width 5 takes 4 bytes at 1 bit, and 15 rounded up to
  // 16 at 24 bits.
  const std::int64_t rowLength = (static_cast<std::int64_t>(width) * bitsPerPixel + 31) / 32 * 4;
  if (rowLength < 1 || rowLength > INT32_MAX)
    throw OperationError("BMP の幅が扱える範囲を超えています (" + std::to_string(width) + "): " + path);
  // Built once here so that ReadPiece can throw the same message if the file shrinks later.
  truncated_ = "BMP が途中で切れています（" + std::to_string(height) + " 行ぶん必要ですが足りません）: " + path;
  if (offset + height * rowLength > length) throw OperationError(truncated_);

  width_ = width;
  height_ = height;
  topFirst_ = topFirst;
  bitsPerPixel_ = bitsPerPixel;
  offset_ = offset;
  rowLength_ = rowLength;
  // At least one row even when a row exceeds the piece size; 1,552-byte rows give 168 rows per
  // piece, so 409 rows take three pieces.
  rowsPerPiece_ = std::max<std::int64_t>(1, kPieceBytes / rowLength);
  piece_.resize(static_cast<std::size_t>(std::min<std::int64_t>(rowsPerPiece_, height) * rowLength));
}

// The rows from `next_` down, as many as a piece holds. Rows stored bottom
// first are read from the end of the file towards its start.
void BmpRows::ReadPiece() {
  pieceFirst_ = next_;
  pieceRows_ = static_cast<std::int32_t>(std::min<std::int64_t>(rowsPerPiece_, height_ - next_));
  // Bottom-first files keep mask row y at file row height - 1 - y: with height 10, a piece of 4
  // rows from row 0 covers file rows 6 to 9.
  const std::int64_t firstFileRow = topFirst_ ? pieceFirst_ : height_ - pieceFirst_ - pieceRows_;
  const auto bytes = static_cast<std::size_t>(pieceRows_ * rowLength_);
  file_.Seek(offset_ + firstFileRow * rowLength_);
  // The file may have been cut since its length was taken.
  if (ReadFully(file_, piece_.data(), bytes) < bytes) throw OperationError(truncated_);
}

void BmpRows::ReadRow(std::uint8_t* row) {
  // Callers take at most Height() rows, in order; a new piece is read once next_ passes the rows
  // held.
  if (next_ >= pieceFirst_ + pieceRows_) ReadPiece();
  const std::int32_t inPiece = next_ - pieceFirst_;
  // In a bottom-first piece the rows lie reversed, so mask row pieceFirst_ is the piece's last
  // row.
  const std::int32_t pieceRow = topFirst_ ? inPiece : pieceRows_ - 1 - inPiece;
  FillRow(piece_.data() + static_cast<std::size_t>(pieceRow) * rowLength_, row, width_, bitsPerPixel_, paletteInk_);
  ++next_;
}

Ink ReadBmpAsInk(const std::string& path) {
  BmpRows rows(path);
  Ink ink{ByteArray(static_cast<std::size_t>(rows.Width()) * rows.Height()), rows.Width(), rows.Height()};
  for (std::int32_t y = 0; y < ink.Height; ++y)
    rows.ReadRow(ink.Mask.data() + static_cast<std::size_t>(y) * ink.Width);
  return ink;
}

}  // namespace folioset::Raster
