/*
 * Reads a binder's documents in order and sums each one up from the source tags of its pages.
 * Recorded gathers, per document, the first value of each tag member and whether a page lacks a
 * tag or names another drawing; ReadBinderDocs feeds it each page's tag document by document, then
 * resolves the drawing and fills one BinderDoc.
 */
#include "folioset/core/tags/binder_docs.h"

#include <optional>

#include "folioset/core/links/dwg_link.h"
#include "folioset/core/tags/src_tag.h"
#include "folioset/core/xdw/api.h"
#include "folioset/core/xdw/document.h"
#include "folioset/core/xdw/xdw.h"
#include "text/compare.h"

namespace folioset::Program {
namespace {

using Text = std::optional<std::string>;

// Each member is taken from the first page that records it, independently.
struct Recorded {
  Text dwg, digest, unc, rel, mode;
  bool foreign = false;

  // A page without a drawing marks the document foreign, even when it comes before the first page
  // that has one; drawings are compared ignoring case.
  void Take(const TagValues& tag) {
    if (!tag.Dwg) {
      foreign = true;
    } else if (dwg && !text::EqualsIgnoreCase(*dwg, *tag.Dwg)) {
      foreign = true;
    }
    auto first = [](Text& kept, const Text& value) {
      if (!kept && value) kept = value;
    };
    first(dwg, tag.Dwg);
    first(digest, tag.DwgSha256);
    first(unc, tag.DwgUnc);
    first(rel, tag.DwgRel);
    first(mode, tag.PathMode);
  }
};

}  // namespace

std::vector<BinderDoc> ReadBinderDocs(const std::string& binder, FailedRead failed) {
  Xdw::Document handle = Xdw::Document::Open(binder, /*write=*/false);
  Xdw::DocInfo info = Xdw::Info(handle.Get());
  std::vector<BinderDoc> docs;
  int first = 1;
  for (int d = 1; d <= info.Documents; ++d) {
    Xdw::DocInfo docInfo;
    Xdw::Check(Xdw::XDW_GetDocumentInformationInBinder(handle.Get(), d, &docInfo, nullptr),
               "XDW_GetDocumentInformationInBinder(" + std::to_string(d) + ")");
    BinderDoc doc;
    doc.Index = d;
    doc.Pages = docInfo.Pages;
    doc.FirstGlobalPage = first;
    Recorded recorded;
    // Pages are numbered binder-wide, so document d's pages run from first to first + Pages - 1.
    // After a 2-page document the next one starts 2 higher, and a 0-page document leaves first
    // unchanged.
    for (int page = first; page < first + docInfo.Pages; ++page) {
      TagValues tag = ReadTagFull(handle.Get(), page, failed);
      recorded.Take(tag);
      doc.Layouts.push_back(tag.Layout.value_or(""));
      doc.Rotates.push_back(tag.Rotate);
    }
    doc.PathMode = DwgLink::Normalize(recorded.mode);
    if (recorded.dwg) {
      doc.Dwg = DwgLink::Resolve(binder, recorded.dwg, recorded.unc, recorded.rel, doc.PathMode)
                    .value_or(*recorded.dwg);
    }
    doc.Hash = recorded.digest.value_or("");
    // A document with no recorded drawing is never foreign, even when none of its pages has a tag.
    doc.HasForeignPages = recorded.dwg && recorded.foreign;
    doc.Rel = recorded.rel.value_or("");
    doc.Recorded = recorded.dwg.value_or("");
    docs.push_back(std::move(doc));
    first += docInfo.Pages;
  }
  return docs;
}

}  // namespace folioset::Program
