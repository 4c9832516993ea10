#pragma once
// "view" and "diff": one binder document rendered to PNG files, and compared
// page by page with a fresh print of its drawing. Neither writes the binder.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folioset/core/raster/raster.h"
#include "folioset/core/tags/binder_docs.h"
#include "folioset/core/tags/page_pairing.h"
#include "folioset/core/xdw/types.h"
#include "shared/scoped_removal.h"

namespace folioset::Program {

// 0, or 4 after the busy lines when a running command holds the marker.
int CheckReadable(const std::string& binder);
// The body's exit code; a sharing or lock violation in the body while the
// binder is open in another program becomes one plain line and 1. Every other
// error passes with its own message.
int ReadGuarded(const std::string& binder, const std::function<int()>& body);

int ViewCore(const BinderDoc& doc, const std::string& binder, const std::string& out, int dpi,
             const std::string& work, const std::vector<std::string>& args);
// 0, or 2 when the print was not collected.
int DiffCore(const std::vector<std::string>& args, const std::string& binder, const BinderDoc& doc,
             const std::string& out, int dpi, const std::string& work);

// One page rendered in the work folder and read as ink; the bitmap is gone afterwards.
Raster::Ink RenderInk(Xdw::Handle handle, int page, const std::string& work, int dpi);
// One page rendered in the work folder as a bitmap, removed when the owner goes.
shared::ScopedRemoval RenderBmp(Xdw::Handle handle, int page, const std::string& work, int dpi);
// Removes every top-level annotation of a document file; the number removed.
int StripAnnotations(const std::string& path);

}  // namespace folioset::Program

namespace folioset::commands {

// The name a binder page goes by: its recorded layout, else "<page> ページ目".
std::string PageLabel(const Program::BinderDoc& doc, int page);

}  // namespace folioset::commands
