/*
 * Feeds rows into one deflate stream kept whole in a growing buffer. On Finish it writes the
 * signature, IHDR, the stream as a single IDAT, and IEND. The constructor guards the raw size,
 * opens the file and starts deflate in that order. AddRow puts filter byte 0 before each row.
 */
#include "folioset/core/raster/png_row_writer.h"

#include <zlib.h>

#include <stdexcept>

namespace folioset::Raster {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint8_t kNoFilter = 0;

std::size_t GuardedRowBytes(std::int32_t width, std::int32_t height, int channels) {
  const std::int64_t rowBytes = static_cast<std::int64_t>(width) * channels;
  // Bytes is called only for its check. For example, 46341 × 46341 grey is 46342 × 46341 raw
  // bytes, past 2^31 − 1, and is refused.
  Bytes((rowBytes + 1) * height);  // the raw image, filter bytes included
  return static_cast<std::size_t>(rowBytes);
}

}  // namespace

PngRowWriter::PngRowWriter(const std::string& path, std::int32_t width, std::int32_t height, int channels)
    : width_(width),
      height_(height),
      channels_(channels),
      rowBytes_(GuardedRowBytes(width, height, channels)),
      stream_(path),
      zs_(std::make_unique<z_stream_s>()),
      compressed_(std::size_t{64} * 1024) {
  // A 15-bit window with the default level gives the zlib header 0x78 0x9C that the tests expect.
  if (deflateInit2(zs_.get(), Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    // Resetting zs_ keeps the destructor from calling deflateEnd on a stream that never started.
    zs_.reset();
    throw std::runtime_error("zlib deflateInit2 failed");
  }
}

PngRowWriter::~PngRowWriter() {
  if (zs_) deflateEnd(zs_.get());
}

void PngRowWriter::AddRow(const std::uint8_t* row) {
  Deflate(&kNoFilter, 1, Z_NO_FLUSH);
  Deflate(row, rowBytes_, Z_NO_FLUSH);
}

void PngRowWriter::Deflate(const std::uint8_t* bytes, std::size_t size, int flush) {
  z_stream_s& zs = *zs_;
  zs.next_in = const_cast<Bytef*>(bytes);
  zs.avail_in = static_cast<uInt>(size);
  for (;;) {
    // The output is appended at total_out, so the buffer holds the stream so far. When it is full,
    // the buffer doubles, for example from 64 KiB to 128 KiB.
    if (zs.total_out == compressed_.size()) compressed_.resize(compressed_.size() * 2);
    zs.next_out = compressed_.data() + zs.total_out;
    zs.avail_out = static_cast<uInt>(compressed_.size() - zs.total_out);
    const int rc = deflate(&zs, flush);
    if (rc == Z_STREAM_END) return;
    // Z_BUF_ERROR only means no progress without more room; the loop grows the buffer and tries
    // again.
    if (rc != Z_OK && rc != Z_BUF_ERROR) throw std::runtime_error("zlib deflate failed");
    // Without Z_FINISH, room left over means deflate took all the input. With Z_FINISH, the loop
    // runs until Z_STREAM_END.
    if (flush != Z_FINISH && zs.avail_out != 0) return;  // all taken in
  }
}

void PngRowWriter::Finish() {
  Deflate(nullptr, 0, Z_FINISH);
  // The buffer is trimmed to the stream's length so that the IDAT length is exact.
  compressed_.resize(zs_->total_out);
  stream_.Write(kSignature);

  std::uint8_t header[13] = {};
  WriteBE(header, 0, width_);
  WriteBE(header, 4, height_);
  header[8] = 8;
  // Bit depth 8 and colour type 0 (grey) or 2 (RGB); compression, filter and interlace stay 0.
  header[9] = channels_ == 1 ? 0 : 2;
  WriteChunk(stream_, "IHDR", header);

  WriteChunk(stream_, "IDAT", compressed_);
  WriteChunk(stream_, "IEND", {});
  stream_.Close();
}

}  // namespace folioset::Raster
