#pragma once
// The metadata of a build-cache entry ("meta.json"): what was built, from
// which drawing, and the digests that let a reader trust the cached files.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "text/datetime.h"

namespace folioset::BuiltCache {

// Maps keep their insertion order, which is the order they are written in.
using IntMap = std::vector<std::pair<std::string, std::int32_t>>;
using TextMap = std::vector<std::pair<std::string, std::string>>;

struct CacheJson {
  std::string Binder;
  std::int32_t Doc = 0;  // 1-based document number in the binder
  std::string Dwg;
  std::string DwgSha256;
  // Arrays and maps may be missing from a stored entry; a reader must see that.
  std::optional<std::vector<std::string>> Selection;  // empty: all layouts
  std::optional<IntMap> Rotates;                      // layout name to degrees
  std::optional<std::vector<std::string>> Pages;      // layout of each page
  text::Ticks BuiltUtc = 0;
  std::string PathMode;            // empty in entries written before it existed
  std::optional<TextMap> Hashes;   // "doc", "p1", "p2", ... to SHA-256

  bool operator==(const CacheJson&) const = default;
};

}  // namespace folioset::BuiltCache
