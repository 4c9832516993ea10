#pragma once
// One merged, tagged DocuWorks document from a capture manifest.
#include <optional>
#include <string>
#include <vector>

#include "folioset/core/cache/built_cache.h"
#include "folioset/core/json/cache_json.h"
#include "folioset/core/staged_page.h"

namespace folioset::Program {

struct BuildResult {
  std::string Path;  // the merged document
  std::string Dwg;   // the manifest's "dwg"
  // Every staged page in "index" order, also when the merge gave another
  // page count: a layout staged as several pages once per page (each page
  // then as a document of its own in the build folder), one staged as no
  // page not at all.
  std::vector<StagedPage> Pages;
  bool operator==(const BuildResult&) const = default;
};

// Merges the manifest's pages into "build<k>/doc.xdw" of `work` (k counts the
// builds of this process from 1), turns each page by its layout's entry in
// `rotations` (looked up with `rotationKeys`; none for a page without a
// layout) and stamps every page with its source tag, the relative drawing
// path taken from `binder`, and the layout of the staged document it came
// from. Prints the build's lines. Throws text::JsonError or OperationError
// for a manifest that does not read or lacks what it needs,
// PlatformError(NotFound) "ページファイルがありません: " for a page file
// that is missing or no regular file (a NUL in its name shown), and the
// Xdw::Check error of a failing DocuWorks call; what was written stays in the
// build folder.
BuildResult BuildDocument(const std::string& manifest, const std::string& work, const std::string& binder,
                          const BuiltCache::IntMap* rotations, const std::string& pathMode,
                          BuiltCache::KeyEquals rotationKeys = BuiltCache::SameKey);

// The first of `rotations` that XDW_RotatePage refuses (an angle that is not
// a multiple of 90°), so that a document recording it is refused before it is
// printed; none when every page can be turned.
std::optional<BuiltCache::IntMap::value_type> UnturnableRotation(const BuiltCache::IntMap& rotations);
// "レイアウト「<name>」に記録された回転 <deg>° は 90° の倍数でないため、ページを回せません。":
// what every command that would build the document says of it, after "文書<n> ".
std::string UnturnableRotationLine(const BuiltCache::IntMap::value_type& rotation);

}  // namespace folioset::Program
