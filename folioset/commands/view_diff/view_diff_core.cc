// The bodies of "view" and "diff": rendering one binder document, and
// comparing it page by page with a fresh build of its drawing.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "folioset/commands/view_diff/change_record.h"
#include "folioset/commands/common/print_request.h"
#include "folioset/commands/view_diff/view_diff.h"
#include "folioset/core/build/build_document.h"
#include "folioset/core/build/capture.h"
#include "folioset/core/build/capture_manifest.h"
#include "folioset/core/build/print_drawing.h"
#include "folioset/core/cache/built_cache.h"
#include "folioset/core/exit_code.h"
#include "folioset/core/json/app_json.h"
#include "folioset/core/raster/compared_rows.h"
#include "folioset/core/raster/ink_rows.h"
#include "folioset/core/shared_helpers.h"
#include "folioset/core/work_dir.h"
#include "folioset/core/xdw/copy_out.h"
#include "folioset/core/xdw/document.h"
#include "folioset/core/xdw/xdw.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "text/compare.h"
#include "text/json.h"
#include "text/one_line.h"

namespace folioset::Program {

namespace {

// Two decimals, e.g. 1.234 becomes "1.23". The same text is used on the console and in the
// evidence heading, so the two always agree.
std::string Percent(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

// Matches "--json" at any position, including before the binder argument.
bool HasJson(const std::vector<std::string>& args) {
  return std::find(args.begin(), args.end(), "--json") != args.end();
}

// Case-insensitive key comparison handed to BuildDocument.
bool KeysIgnoreCase(std::string_view a, std::string_view b) { return text::EqualsIgnoreCase(a, b); }

// Naming for the output files of one document. Doc is a reference, so a Comparison must not
// outlive the BinderDoc it was made from.
struct Comparison {
  const BinderDoc& Doc;
  std::string Out;
  std::string Work;
  int Dpi = 0;
  // For Index 3, kind "_p" and page 2, the stem is "doc3_p2".
  std::string Stem(const std::string& kind, int page) const {
    return "doc" + std::to_string(Doc.Index) + kind + std::to_string(page);
  }
  std::string Png(const std::string& name) const { return platform::CombinePath(Out, name); }
};

void WriteGrey(const Comparison& c, const std::string& name, const Raster::Ink& ink) {
  Raster::WritePngGray(c.Png(name), ink.Mask, ink.Width, ink.Height);
}

}  // namespace

// Works on a copy of the document made in the work folder. Each page is rendered as an ink mask
// and written as doc<i>_v<p>_old.png, and the JSON lists every page as "single".
int ViewCore(const BinderDoc& doc, const std::string& binder, const std::string& out, int dpi,
             const std::string& work, const std::vector<std::string>& args) {
  const std::string i = std::to_string(doc.Index);
  platform::WriteLine("■ 文書" + i + " の中身を出します（" + std::to_string(dpi) + "dpi・印刷はしません）");
  const std::string copy = platform::CombinePath(work, "view_doc" + i + ".xdw");
  Xdw::CopyDocumentOut(binder, doc.Index, copy);

  DiffJson result{doc.Index, doc.Dwg, /*SamePaper=*/true, {}, ""};
  Xdw::Document handle = Xdw::Document::Open(copy, /*write=*/false);
  const int pages = Xdw::Info(handle.Get()).Pages;
  for (int p = 1; p <= pages; ++p) {
    Raster::Ink ink = RenderInk(handle.Get(), p, work, dpi);
    const std::string png = "doc" + i + "_v" + std::to_string(p) + "_old.png";
    Raster::WritePngGray(platform::CombinePath(out, png), ink.Mask, ink.Width, ink.Height);
    const std::string label = commands::PageLabel(doc, p);
    result.Pages.push_back({label, "single", png, "", "", 0, false});
    platform::WriteLine("  " + text::OnOneLine(label));
  }
  handle.Close();
  if (HasJson(args)) platform::WriteLine(Json(result));
  return ExitCode::kSuccess;
}

// Reprints the drawing, builds a fresh document and caches it. It then copies the recorded
// document out of the binder without its annotations, pairs pages by layout, writes PNGs for each
// page, and merges one change-record page per compared pair into the evidence document.
int DiffCore(const std::vector<std::string>& args, const std::string& binder, const BinderDoc& doc,
             const std::string& out, int dpi, const std::string& work) {
  const std::string staging = StagingDir(work);
  const std::string capture = ResolveCapture(args);
  const std::string i = std::to_string(doc.Index);
  platform::WriteLine("■ 文書" + i + " " + text::OnOneLine(platform::FileNameOf(doc.Dwg)) + " を印刷し直して見比べます（" +
                      std::to_string(dpi) + "dpi）");

  const std::vector<std::string> selection = commands::RecordedLayouts(doc);
  const Print print =
      PrintDrawing(capture, doc.Dwg, selection.empty() ? std::nullopt : std::optional(selection), staging);
  // Only kNotPrinted gets a line here. Every outcome other than kTaken stops with kNotCollected.
  if (print.Result == Print::Outcome::kNotPrinted) platform::WriteLine("  再印刷に失敗しました。中止します。");
  if (print.Result != Print::Outcome::kTaken) return ExitCode::kNotCollected;
  const std::string& manifest = print.Manifest;

  const BuiltCache::IntMap rotations = commands::RecordedRotations(doc);
  // The recorded rotations are passed so that the fresh pages are turned as the binder's were.
  BuildResult fresh = BuildDocument(manifest, work, binder, &rotations, doc.PathMode, KeysIgnoreCase);
  // Kept for a later "update", under the content digested after the print.
  const BuiltCache::Request request{binder, doc.Index, doc.Dwg, Sha256(doc.Dwg), selection, rotations, doc.PathMode};
  BuiltCache::SaveIfPrintedFrom(ManifestDigest(manifest), request, fresh.Path, fresh.Pages);

  const std::string oldCopy = platform::CombinePath(work, "diff_old" + i + ".xdw");
  Xdw::CopyDocumentOut(binder, doc.Index, oldCopy);
  if (int n = StripAnnotations(oldCopy); n > 0)
    platform::WriteLine("  比較用の控えから注釈 " + std::to_string(n) + " 件を外しました（付箋や頁番号を差分に混ぜないため）");

  Xdw::Document oldDoc = Xdw::Document::Open(oldCopy, /*write=*/false);
  Xdw::Document freshDoc = Xdw::Document::Open(fresh.Path, /*write=*/false);
  const int oldPages = Xdw::Info(oldDoc.Get()).Pages;
  // The smaller of the document's page count and the build's page list, so freshLayouts and
  // fresh.Pages are never indexed past their end.
  const int freshPages = std::min<int>(Xdw::Info(freshDoc.Get()).Pages, static_cast<int>(fresh.Pages.size()));
  std::vector<std::string> freshLayouts;
  for (int k = 0; k < freshPages; ++k) freshLayouts.push_back(fresh.Pages[k].Layout);
  // PartnerOf[k-1] is the 1-based old page paired with fresh page k, or 0 when there is none.
  // LeftOver holds the old pages that no fresh page took.
  const PagePairing pairing = PairByLayout(freshLayouts, doc.Layouts, oldPages);

  const Comparison c{doc, out, work, dpi};
  DiffJson result{doc.Index, doc.Dwg, /*SamePaper=*/true, {}, ""};
  std::vector<std::string> evidence;
  for (int k = 1; k <= freshPages; ++k) {
    const std::string& layout = freshLayouts[k - 1];
    const std::string stem = c.Stem("_p", k);
    const int j = pairing.PartnerOf[k - 1];
    // A fresh page with no partner is only rendered and reported as added; it gets no
    // change-record page.
    if (j == 0) {
      Raster::Ink ink = RenderInk(freshDoc.Get(), k, work, dpi);
      WriteGrey(c, stem + "_new.png", ink);
      result.Pages.push_back({layout, "added", "", stem + "_new.png", "", 0, false});
      platform::WriteLine("  " + text::OnOneLine(layout) + ": 図面側で増えたレイアウトです");
      continue;
    }
    // Both pages are read a few rows at a time while they are compared: the
    // masks and the pictures are never held whole, only the overlay, which
    // goes straight under the band of its change-record page. The bitmaps go
    // before that page is made.
    Raster::Banded overlay;
    // Both are declared outside the block so they outlive the bitmaps, which are removed when the
    // block ends.
    Raster::Compared compared;
    {
      const shared::ScopedRemoval oldBmp = RenderBmp(oldDoc.Get(), j, work, dpi);
      Raster::BmpRows oldRows(oldBmp.Path());
      const shared::ScopedRemoval newBmp = RenderBmp(freshDoc.Get(), k, work, dpi);
      Raster::BmpRows newRows(newBmp.Path());
      // Pages of different sizes cannot be overlaid. Both are written as ink PNGs, SamePaper turns
      // false for the whole result, and no evidence page is made for this layout.
      if (oldRows.Width() != newRows.Width() || oldRows.Height() != newRows.Height()) {
        result.SamePaper = false;
        Raster::WriteInkPng(c.Png(stem + "_old.png"), oldRows);
        Raster::WriteInkPng(c.Png(stem + "_new.png"), newRows);
        result.Pages.push_back({layout, "resized", stem + "_old.png", stem + "_new.png", "", 0, false});
        platform::WriteLine("  " + text::OnOneLine(layout) + ": 用紙の大きさが変わったため重ね合わせは作れません（" +
                            std::to_string(oldRows.Width()) + "x" + std::to_string(oldRows.Height()) + " → " +
                            std::to_string(newRows.Width()) + "x" + std::to_string(newRows.Height()) + " 画素）");
        continue;
      }
      // The canvas leaves overlay.Band rows on top for the headings. next starts at the first row
      // below them, and each compared row is copied there and next advances by one row. For a
      // width of 1000 and a band of 64, the first row lands at byte 64 * 3000 = 192000.
      overlay = Raster::BandedCanvas(oldRows.Width(), oldRows.Height());
      const std::size_t rowBytes = static_cast<std::size_t>(oldRows.Width()) * 3;
      std::uint8_t* next = overlay.Rgb.data() + rowBytes * static_cast<std::size_t>(overlay.Band);
      compared = Raster::WriteComparedPngs(
          oldRows, newRows, c.Png(stem + "_old.png"), c.Png(stem + "_new.png"), c.Png(stem + "_diff.png"),
          [&](const std::uint8_t* row) { next = std::copy_n(row, rowBytes, next); });
    }
    const std::string percent = Percent(compared.ChangedPercent);
    // Evidence pages are numbered only over compared pairs, so added and resized layouts leave no
    // gaps in the numbering.
    evidence.push_back(MakeEvidencePage(std::move(overlay), work, dpi,
                                        static_cast<int>(evidence.size()) + 1, doc.Dwg, layout,
                                        "差異オブジェクト " + percent + "%"));
    // Decided by the pixel count rather than the percent, so a change that rounds to 0.00% is
    // still reported.
    const bool identical = compared.ChangedPixels == 0;
    result.Pages.push_back({layout, "both", stem + "_old.png", stem + "_new.png", stem + "_diff.png",
                            compared.ChangedPercent, identical});
    platform::WriteLine("  " + text::OnOneLine(layout) + (identical ? ": 図面内容に差異は確認できません" : ": 差異オブジェクト " + percent + "%"));
  }
  // Old pages with no fresh partner are named with "_gone" and the old page number, and labelled
  // from the binder's record.
  for (int j : pairing.LeftOver) {
    Raster::Ink ink = RenderInk(oldDoc.Get(), j, work, dpi);
    const std::string png = c.Stem("_gone", j) + "_old.png";
    WriteGrey(c, png, ink);
    const std::string label = commands::PageLabel(doc, j);
    result.Pages.push_back({label, "removed", png, "", "", 0, false});
    platform::WriteLine("  " + text::OnOneLine(label) + ": 図面側から無くなったレイアウトです");
  }
  // Both documents are closed before the evidence pages are merged.
  oldDoc.Close();
  freshDoc.Close();

  // Empty when there are no evidence pages or when the merge fails; in both cases the command
  // still succeeds.
  result.Evidence = BuildEvidence(evidence, out, doc.Dwg);
  if (HasJson(args)) platform::WriteLine(Json(result));
  return ExitCode::kSuccess;
}

}  // namespace folioset::Program
