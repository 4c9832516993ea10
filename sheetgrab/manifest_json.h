#pragma once
// The capture manifest: which staged document shows which layout of which
// drawing, and the digest of the drawing bytes that were printed.
#include <cstdint>
#include <string>
#include <vector>

#include "text/datetime.h"

namespace sheetgrab {

struct ManifestPageJson {
  std::int32_t Index = 0;  // 1-based among the staged pages
  std::string Layout;
  std::string File;  // name only; the document lies beside the manifest
  // The layout's own setup as scanned, even when a substitute printed it.
  std::string Device;
  std::string Paper;
  std::string Ctb;

  bool operator==(const ManifestPageJson&) const = default;
};

struct ManifestJson {
  std::string Dwg;
  std::string DwgSha256;
  text::Ticks DwgLastWriteUtc = 0;
  text::Ticks GeneratedUtc = 0;
  std::vector<ManifestPageJson> Pages;

  bool operator==(const ManifestJson&) const = default;
};

}  // namespace sheetgrab
