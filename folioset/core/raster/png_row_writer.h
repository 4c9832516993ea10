#pragma once
// A PNG file written a row at a time: each row goes to deflate behind its
// filter byte 0 as it comes, so no picture need lie whole in memory. The file
// is opened at once, so that one held by another program is refused before
// any work; it is complete only after Finish.
#include <cstdint>
#include <memory>
#include <string>

#include "folioset/core/raster/png_stream.h"
#include "folioset/core/raster/raster.h"

struct z_stream_s;

namespace folioset::Raster {

class PngRowWriter {
 public:
  // channels 1 (grey) or 3 (RGB); the raw image's size is guarded before the
  // file is opened.
  PngRowWriter(const std::string& path, std::int32_t width, std::int32_t height, int channels);
  ~PngRowWriter();
  PngRowWriter(const PngRowWriter&) = delete;
  PngRowWriter& operator=(const PngRowWriter&) = delete;

  // The next row from the top, width × channels bytes.
  void AddRow(const std::uint8_t* row);
  // After the last row: the chunks written and the file closed.
  void Finish();

 private:
  void Deflate(const std::uint8_t* bytes, std::size_t size, int flush);

  std::int32_t width_, height_;
  int channels_;
  std::size_t rowBytes_;
  PngStream stream_;
  std::unique_ptr<z_stream_s> zs_;
  // A page's stream is a small part of its raw image: the buffer grows as needed.
  ByteArray compressed_;
};

}  // namespace folioset::Raster
