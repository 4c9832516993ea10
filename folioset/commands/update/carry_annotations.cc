/*
 * Moves a replaced document's annotations onto its freshly printed successor. The counters read
 * every page and throw through Xdw::Check instead of counting an unreadable page as empty.
 * CarryAnnotations pairs new pages with old ones by layout, copies each annotated partner old page
 * into a work folder, lines these up with the new staged pages and merges them into one aligned
 * document whose annotations are carried onto the new one, which is then saved. Before any write
 * it checks for annotated old pages left unpaired and, without allowShrink, returns their
 * descriptions instead.
 */
#include "folioset/commands/update/carry_annotations.h"

#include <algorithm>

#include "text/joined.h"
#include "folioset/core/tags/page_pairing.h"
#include "folioset/core/xdw/document.h"
#include "folioset/core/xdw/xdw.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "text/one_line.h"

namespace folioset::Program {
namespace {

// Whole millimetres from 1/100 mm, an exact half going to the even neighbour.
std::int64_t Millimetres(std::int32_t hundredths) {
  std::int64_t v = hundredths;
  // Division truncates toward zero, so a negative value leaves a negative remainder and rounding
  // moves q down instead of up: -150 gives -2.
  std::int64_t q = v / 100;
  std::int64_t r = v % 100;
  if (r < 0) {
    r = -r;
    if (r > 50 || (r == 50 && q % 2 != 0)) --q;
  } else if (r > 50 || (r == 50 && q % 2 != 0)) {
    // 21050 gives q 210, r 50, q even: 210; 29750 gives q 297, odd: 298.
    ++q;
  }
  return q;
}

// For example 42000 by 29700 gives 420x297mm.
std::string Size(std::int32_t width, std::int32_t height) {
  return std::to_string(Millimetres(width)) + "x" + std::to_string(Millimetres(height)) + "mm";
}

std::string OrphanDescription(const std::string& layout, int page, std::int32_t annotations) {
  std::string count = "（注釈 " + std::to_string(annotations) + " 件）";
  // An old page without a recorded layout is named by its number, e.g. 4 ページ目（注釈 1 件）.
  return layout.empty() ? std::to_string(page) + " ページ目" + count : layout + count;
}


// A page read that fails must not count as a page without notes: they would
// be left behind when the document is replaced.
Xdw::PageInfo PageInformation(Xdw::Handle doc, int page) {
  Xdw::PageInfo info;
  // Xdw::Check throws on failure with the page in the step name, e.g. XDW_GetPageInformation(p2).
  Xdw::Check(Xdw::XDW_GetPageInformation(doc, page, &info), "XDW_GetPageInformation(p" + std::to_string(page) + ")");
  return info;
}

}  // namespace

std::vector<std::int32_t> PerPageAnnotations(const std::string& document) {
  Xdw::Document doc = Xdw::Document::Open(document, /*write=*/false);
  int pages = Xdw::Info(doc.Get()).Pages;
  // A negative page count gives an empty vector; index p - 1 because pages are numbered from 1.
  std::vector<std::int32_t> counts(static_cast<std::size_t>(std::max(pages, 0)), 0);
  for (int p = 1; p <= pages; ++p) {
    counts[p - 1] = PageInformation(doc.Get(), p).Annotations;
  }
  return counts;
}

AnnotationSummary CountAnnotations(const std::string& document) {
  Xdw::Document doc = Xdw::Document::Open(document, /*write=*/false);
  AnnotationSummary summary;
  summary.Pages = Xdw::Info(doc.Get()).Pages;
  for (int p = 1; p <= summary.Pages; ++p) {
    const Xdw::PageInfo info = PageInformation(doc.Get(), p);
    summary.Total += info.Annotations;
    if (p == 1) {
      // Paper size comes from page 1 only, so a change on later pages is not reported.
      summary.Width = info.Width;
      summary.Height = info.Height;
    }
  }
  return summary;
}

std::vector<std::string> CarryAnnotations(const std::string& oldDocument, const std::string& newDocument,
                                          const std::vector<std::string>& oldLayouts,
                                          const std::vector<StagedPage>& newPages, const std::string& workDir,
                                          bool allowShrink, std::int32_t docNumber,
                                          std::vector<std::int32_t>* dropped) {
  AnnotationSummary before = CountAnnotations(oldDocument);
  // Nothing to carry: the new document is left as built and no work folder is made.
  if (before.Total == 0) {
    platform::WriteLine("  注釈なし（引き継ぎ不要）");
    return {};
  }

  std::vector<std::int32_t> counts = PerPageAnnotations(oldDocument);
  // One folder per old document, named after its stem: old_doc3.xdw gives align_old_doc3.
  std::string alignDir = platform::CombinePath(workDir, "align_" + platform::StemOf(oldDocument));
  platform::CreateDirectories(alignDir);
  std::vector<std::string> newLayouts;
  for (const StagedPage& page : newPages) newLayouts.push_back(page.Layout);
  // PartnerOf[n] is the 1-based old page paired with new page n, or 0 when there is none.
  const PagePairing pairing = PairByLayout(newLayouts, oldLayouts, static_cast<int>(counts.size()));
  std::vector<std::string> parts;
  std::vector<std::string> orphans;
  {
    // The old document's handle is closed at the end of this block, before the new document is
    // opened for writing.
    Xdw::Document old = Xdw::Document::Open(oldDocument, /*write=*/false);
    for (std::size_t n = 0; n < newPages.size(); ++n) {
      const int oldPage = pairing.PartnerOf[n];
      // A new page with no partner, or whose partner has no annotations, goes into the merge as
      // its own staged file, so nothing is copied for it.
      if (oldPage == 0 || counts[oldPage - 1] <= 0) {
        parts.push_back(newPages[n].Path);
        continue;
      }
      // Numbered by position in the merge: when only pages 2 and 4 have annotated partners, only
      // aligned_2 and aligned_4 are written.
      std::string part =
          platform::CombinePath(alignDir, "aligned_" + std::to_string(parts.size() + 1) + ".xdw");
      Xdw::Check(Xdw::XDW_GetPageW(old.Get(), oldPage, Xdw::Wide(part).c_str(), nullptr),
                 "XDW_GetPageW(p" + std::to_string(oldPage) + ")");
      parts.push_back(part);
    }
    // An old page with notes that no fresh page took leaves them without a place.
    std::vector<bool> taken(counts.size(), false);
    // An old page paired with any new page is taken, whether or not it has annotations.
    for (int oldPage : pairing.PartnerOf)
      if (oldPage != 0) taken[oldPage - 1] = true;
    for (std::size_t k = 0; k < counts.size(); ++k) {
      const int page = static_cast<int>(k) + 1;
      if (taken[k] || counts[k] <= 0) continue;
      // oldLayouts may be shorter than the document; a missing entry is described by page number.
      orphans.push_back(OrphanDescription(k < oldLayouts.size() ? oldLayouts[k] : "", page, counts[k]));
    }
  }

  if (!orphans.empty()) {
    // Returns before anything is merged or saved, so the new document keeps its bytes.
    if (!allowShrink) return orphans;
    platform::WriteLine("  ⚠ 文書" + std::to_string(docNumber) + " 注釈を引き継ぎませんでした: " +
                        text::OnOneLine(text::Joined(orphans, ", ")));
    // docNumber is added only if the caller's list does not hold it yet.
    if (dropped && std::find(dropped->begin(), dropped->end(), docNumber) == dropped->end()) {
      dropped->push_back(docNumber);
    }
  }

  if (!parts.empty()) {
    std::string aligned = platform::CombinePath(alignDir, "aligned.xdw");
    Xdw::MergeFiles(parts, aligned, "XDW_MergeXdwFilesW(整列)");
    Xdw::Document target = Xdw::Document::Open(newDocument, /*write=*/true);
    Xdw::Check(Xdw::XDW_SucceedAttributeW(target.Get(), Xdw::Wide(aligned).c_str(), 0, 4, nullptr),
               "XDW_SucceedAttributeW");
    Xdw::Check(Xdw::XDW_SaveDocument(target.Get(), nullptr), "XDW_SaveDocument(注釈引き継ぎ)");
  }

  AnnotationSummary after = CountAnnotations(newDocument);
  platform::WriteLine("  注釈 " + std::to_string(before.Total) + " 件を引き継ぎました（新文書側 " +
                      std::to_string(after.Total) + " 件）");
  if (before.Pages != after.Pages) {
    platform::WriteLine("  情報: ページ数が " + std::to_string(before.Pages) + "→" + std::to_string(after.Pages) +
                        " に変わりました。注釈はレイアウト名で対応付けています。");
  }
  if (before.Width != after.Width || before.Height != after.Height) {
    platform::WriteLine("  警告: 用紙サイズが " + Size(before.Width, before.Height) + "→" +
                        Size(after.Width, after.Height) + " に変わりました。注釈の位置がずれる可能性があります。");
  }
  // Annotations given up under allowShrink show here: 4 before and 3 after when one is dropped.
  if (before.Total != after.Total) {
    platform::WriteLine("  警告: 注釈数が一致しません（旧 " + std::to_string(before.Total) + " / 新 " +
                        std::to_string(after.Total) + "）。");
  }
  // Empty both when everything was carried and when orphans were given up under allowShrink.
  return {};
}

}  // namespace folioset::Program
