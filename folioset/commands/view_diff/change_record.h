#pragma once
// The change-record document that "diff" leaves beside its PNG files: one page
// per compared pair, the coloured overlay under a white band with two heading
// lines, merged at the end into one DocuWorks document.
#include <cstdint>
#include <string>
#include <vector>

#include "folioset/core/raster/raster.h"
#include "folioset/core/xdw/types.h"

namespace folioset::Program {

// Makes work\ev<n>.xdw from an RGB overlay of width x height pixels rendered at
// dpi and returns its path. `dwg` is the drawing path, `layout` the fresh
// page's layout, `percentText` the opening of the second heading line. The
// overlay is released once the banded copy is made, before DocuWorks reads it.
// OperationError or PlatformError when the page cannot be made.
std::string MakeEvidencePage(Raster::ByteArray overlay, std::int32_t width, std::int32_t height,
                             const std::string& work, int dpi, int n, const std::string& dwg,
                             const std::string& layout, const std::string& percentText);
// The same from an overlay already under its band (Raster::BandedCanvas),
// released once written to the bitmap that DocuWorks reads.
std::string MakeEvidencePage(Raster::Banded picture, const std::string& work, int dpi, int n, const std::string& dwg,
                             const std::string& layout, const std::string& percentText);

// One text annotation on a document open for editing, in "ＭＳ ゴシック".
void AddHeadline(Xdw::Handle handle, int page, int x, int y, const std::string& text, int sizePt, bool bold);

// Merges the pages into out\変更内容_<drawing stem>_<yyyyMMdd_HHmm>.xdw and
// returns that file name; empty when there are no pages or the merge failed
// (which it reports in one line and does not raise).
std::string BuildEvidence(const std::vector<std::string>& pages, const std::string& out, const std::string& dwg);

}  // namespace folioset::Program
