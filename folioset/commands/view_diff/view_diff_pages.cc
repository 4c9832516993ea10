// The page-level steps of "view" and "diff": rendering a document copied out
// of the binder, taking its annotations off and naming its pages.
#include <charconv>

#include "folioset/commands/view_diff/view_diff.h"
#include "folioset/core/xdw/document.h"
#include "folioset/core/xdw/xdw.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"
#include "shared/scoped_removal.h"
#include "text/compare.h"
#include "text/white_space.h"

namespace folioset::Program {

// Renders one page into work under a fresh GUID name, so renders into the same folder do not
// collide. The returned ScopedRemoval holds the file's path and removes the file once it leaves
// scope, so the caller decides how long the bitmap lives.
shared::ScopedRemoval RenderBmp(Xdw::Handle handle, int page, const std::string& work, int dpi) {
  auto bmp = shared::ScopedRemoval::File(platform::CombinePath(work, "r" + platform::NewGuid() + ".bmp"));
  Xdw::RenderPageToBmp(handle, page, bmp.Path(), dpi, 2);
  return bmp;
}

// The bitmap lives only for the read. Whether ReadBmpAsInk returns or throws, bmp leaves scope and
// the file is removed; the test checks this with injected conversion faults.
Raster::Ink RenderInk(Xdw::Handle handle, int page, const std::string& work, int dpi) {
  const shared::ScopedRemoval bmp = RenderBmp(handle, page, work, dpi);
  return Raster::ReadBmpAsInk(bmp.Path());
}

// Opens the document at path for writing and returns how many annotations were removed across all
// its pages. A page whose information cannot be read, or that has no annotations, is skipped.
// Lookups and removals that fail are skipped and not counted. For example, pages with 2, 0 and 1
// notes give 3.
int StripAnnotations(const std::string& path) {
  Xdw::Document document = Xdw::Document::Open(path, /*write=*/true);
  const Xdw::Handle h = document.Get();
  const int pages = Xdw::Info(h).Pages;
  int removed = 0;
  for (int p = 1; p <= pages; ++p) {
    Xdw::PageInfo info;
    if (Xdw::XDW_GetPageInformation(h, p, &info) < 0 || info.Annotations <= 0) continue;
    // All handles of a page are gathered before any is removed, so the 1-based index walk runs
    // over the annotation list as info counted it.
    std::vector<Xdw::AnnHandle> found;
    for (int i = 1; i <= info.Annotations; ++i) {
      Xdw::AnnInfo annotation;
      if (Xdw::XDW_GetAnnotationInformation(h, p, nullptr, i, &annotation, nullptr) >= 0)
        found.push_back(annotation.Handle);
    }
    for (Xdw::AnnHandle annotation : found)
      if (Xdw::XDW_RemoveAnnotation(h, annotation, nullptr) >= 0) ++removed;
  }
  // Saves only when the count is above zero, so an untouched document is never written. A failed
  // save throws through Check with this label.
  if (removed > 0) Xdw::Check(Xdw::XDW_SaveDocument(h, nullptr), "XDW_SaveDocument(注釈を外す)");
  return removed;
}

}  // namespace folioset::Program

namespace folioset::commands {

// Pages are 1-based, so page 1 reads Layouts[0]. A page past the list, or one with an empty
// layout, is named by its number: page 2 of {"平面図", ""} gives "2 ページ目". Page 0 wraps at to the
// largest size_t, so it also takes the number.
std::string PageLabel(const Program::BinderDoc& doc, int page) {
  const std::size_t at = static_cast<std::size_t>(page) - 1;
  if (at < doc.Layouts.size() && !doc.Layouts[at].empty()) return doc.Layouts[at];
  return std::to_string(page) + " ページ目";
}

}  // namespace folioset::commands
