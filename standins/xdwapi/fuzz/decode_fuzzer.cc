// libFuzzer target for the readers: the document format (also behind a valid
// checksum, so that the parser itself is reached) and BMP pictures.
#include <cstddef>
#include <cstdint>
#include <string>

#include "standins/xdwapi/format/codec.h"
#include "standins/xdwapi/render/bmp_picture.h"
#include "standins/xdwapi/render/page_bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  xdwformat::Decode(bytes);
  if (bytes.size() >= xdwformat::kHeaderSize) {
    std::uint32_t crc = xdwformat::BodyCrc(bytes);
    for (int k = 0; k < 4; ++k) bytes[xdwformat::kCrcOffset + k] = static_cast<char>(crc >> (8 * k));
    if (auto content = xdwformat::Decode(bytes)) {
      // Whatever reads back must write and read back the same.
      if (xdwformat::Decode(xdwformat::Encode(*content)) != content) __builtin_trap();
      if (content->kind == xdwformat::Kind::Document && !content->document.pages.empty())
        xdwrender::RenderPage(content->document.pages[0], 10);
    }
  }
  if (auto picture = xdwrender::DecodeBmp(std::string_view(reinterpret_cast<const char*>(data), size)))
    xdwrender::PageOfPicture(*picture);
  return 0;
}
