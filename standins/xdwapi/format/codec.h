#pragma once
// The file format: a fixed header (magic, version, kind, CRC-32 and length of
// the body) followed by the body. Decoding checks everything it reads, so a
// truncated, damaged or foreign file is refused, never trusted.
#include <optional>
#include <string>
#include <string_view>

#include "standins/xdwapi/format/model.h"

namespace xdwformat {

inline constexpr char kMagic[8] = {'Q', 'M', 'X', 'D', 'W', 'S', 'I', '\x1a'};
inline constexpr std::uint16_t kVersion = 1;
inline constexpr std::size_t kHeaderSize = 24;
inline constexpr std::size_t kCrcOffset = 12;  // CRC-32 of the body, little-endian

std::string Encode(const Content& content);
// Nothing when the bytes are not a whole, undamaged file of this format;
// `why` then says what was wrong.
std::optional<Content> Decode(std::string_view bytes, std::string* why = nullptr);

// CRC-32 (as zlib computes it) of the bytes after the header.
std::uint32_t BodyCrc(std::string_view file);

}  // namespace xdwformat
