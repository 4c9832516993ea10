#pragma once
// What "view --json" and "diff --json" print: one document's pages and the
// PNG files made for them.
#include <cstdint>
#include <string>
#include <vector>

namespace folioset::Program {

struct DiffPageJson {
  std::string Layout;
  std::string Kind;  // "single", "both", "resized", "added" or "removed"
  std::string Old;   // bare PNG file names, or empty
  std::string New;
  std::string Diff;
  double ChangedPercent = 0;
  bool Identical = false;

  bool operator==(const DiffPageJson&) const = default;
};

struct DiffJson {
  std::int32_t Doc = 0;
  std::string Dwg;
  bool SamePaper = false;
  std::vector<DiffPageJson> Pages;
  std::string Evidence;  // the change-record document, or empty

  bool operator==(const DiffJson&) const = default;
};

}  // namespace folioset::Program
