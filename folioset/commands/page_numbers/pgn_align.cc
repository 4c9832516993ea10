// "pgnalign": every page's page numbers moved to where they stand, relative
// to the page, on one reference page.
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "folioset/commands/common/commands.h"
#include "folioset/commands/common/edit_checks.h"
#include "folioset/commands/common/page_geometry.h"
#include "folioset/commands/common/pgn_annotations.h"
#include "folioset/core/exit_code.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/xdw/document.h"
#include "folioset/core/xdw/xdw.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "text/whole_number.h"

namespace folioset::Program {
namespace {

using commands::Corner;

// A note's place as a share of its page's width and height; a note at X 2100 on a page 21000 wide
// gives X 0.1.
struct Fraction {
  double X = 0;
  double Y = 0;
};
// By kind (page number, last page); a kind the reference page lacks has none.
using Fractions = std::array<std::optional<Fraction>, 2>;

// Slot 1 holds the last-page kind and slot 0 every other kind, and the arrays of Fractions are
// indexed by this.
int Slot(const PgnAnnotation& a) { return a.Kind == kPgnLastPage ? 1 : 0; }

// Only the first note of each kind on the reference page sets that kind's slot; later notes of the
// same kind are ignored. A page side of 0 makes the division give an infinite or NaN share, which
// AlignedCorner turns down.
Fractions ReferenceFractions(Xdw::Handle handle, int ref, const std::vector<PgnAnnotation>& refs) {
  Xdw::PageInfo info;
  Xdw::Check(Xdw::XDW_GetPageInformation(handle, ref, &info), "XDW_GetPageInformation(基準頁)");
  Fractions fractions;
  for (const PgnAnnotation& a : refs) {
    std::optional<Fraction>& slot = fractions[static_cast<std::size_t>(Slot(a))];
    if (!slot) slot = Fraction{static_cast<double>(a.Info.X) / info.Width, static_cast<double>(a.Info.Y) / info.Height};
  }
  return fractions;
}

// The corner for a note of w x h on a page of W x H; nothing when the
// reference page gave no finite fraction (a page side of 0).
std::optional<Corner> AlignedCorner(const Fraction& f, const Xdw::PageInfo& page, const Xdw::AnnInfo& note) {
  if (!std::isfinite(f.X) || !std::isfinite(f.Y)) return std::nullopt;
  // Each share times the target page's side is truncated; if either axis yields nothing, the note
  // is left where it is.
  std::optional<std::int32_t> x = commands::TruncToInt32(f.X * page.Width);
  std::optional<std::int32_t> y = commands::TruncToInt32(f.Y * page.Height);
  if (!x || !y) return std::nullopt;
  // The upper bound is the page side less the note's side, taken in 64 bits so a note wider than
  // its page gives a negative bound; the test shows such a note landing at 0.
  return Corner{commands::ClampToPage(*x, std::int64_t{page.Width} - note.Width),
                commands::ClampToPage(*y, std::int64_t{page.Height} - note.Height)};
}

}  // namespace

int PgnAlign(const std::vector<std::string>& args) {
  const std::string usage = "使い方: Folioset pgnalign <binder.xbd> <基準頁>";
  // args[0] is the command word and args[1] the binder; with fewer than three arguments, or a page
  // that does not parse, only the usage is printed.
  std::optional<std::int32_t> ref = args.size() >= 3 ? text::ParseWholeNumber(args[2]) : std::nullopt;
  if (!ref) {
    platform::WriteLine(usage);
    return ExitCode::kFailed;
  }
  std::string binder = platform::FullPath(args[1]);
  if (commands::ReportMissingBinder(binder)) return ExitCode::kFailed;
  EnsureNotLocked(binder);
  // Every refusal comes before the binder is opened for writing.
  Fractions fractions;
  {
    // The binder is opened read-only inside this block, so the handle is closed before the binder
    // is opened for writing, and each return in the block leaves the file as it was.
    Xdw::Document reading = Xdw::Document::Open(binder, /*write=*/false);
    std::int32_t total = Xdw::Info(reading.Get()).Pages;
    if (*ref < 1 || *ref > total) {
      platform::WriteLine("頁は 1〜" + std::to_string(total) + " で指定してください。");
      return ExitCode::kFailed;
    }
    std::vector<PgnAnnotation> refs = ReadPgnAnnotations(reading.Get(), *ref);
    if (refs.empty()) {
      platform::WriteLine(std::to_string(*ref) + " 頁に頁番号がありません。先に「頁を振る」を実行してください。");
      return ExitCode::kFailed;
    }
    fractions = ReferenceFractions(reading.Get(), *ref, refs);
  }

  Xdw::Document handle(OpenBinderForWrite(binder));
  std::int32_t total = Xdw::Info(handle.Get()).Pages;
  std::int64_t moved = 0;
  std::int64_t skipped = 0;
  for (std::int32_t p = 1; p <= total; ++p) {
    // The reference page is neither moved nor counted, because its notes already stand at the
    // shares.
    if (p == *ref) continue;
    std::vector<PgnAnnotation> list = ReadPgnAnnotations(handle.Get(), p);
    // A page with no page-number notes is counted as skipped, not as moved.
    if (list.empty()) {
      ++skipped;
      continue;
    }
    Xdw::PageInfo info;
    // Each page's own size is read because the shares are scaled to it; a page of another size or
    // turned sideways gets a place in proportion.
    Xdw::Check(Xdw::XDW_GetPageInformation(handle.Get(), p, &info), "XDW_GetPageInformation(p" + std::to_string(p) + ")");
    for (const PgnAnnotation& a : list) {
      const std::optional<Fraction>& f = fractions[static_cast<std::size_t>(Slot(a))];
      // A kind the reference page lacks, or a place that cannot be worked out, leaves the note
      // unmoved and uncounted.
      std::optional<Corner> at = f ? AlignedCorner(*f, info, a.Info) : std::nullopt;
      if (!at) continue;
      Xdw::Check(Xdw::XDW_SetAnnotationPosition(handle.Get(), a.Info.Handle, static_cast<int>(at->X),
                                                static_cast<int>(at->Y), nullptr),
                 "XDW_SetAnnotationPosition(p" + std::to_string(p) + ")");
      ++moved;
    }
  }
  SaveBinder(handle.Get(), "XDW_SaveDocument");
  WritesDone();
  handle.Close();

  std::string line = "■ " + std::to_string(*ref) + " 頁の位置に合わせて " + std::to_string(moved) + " 件を移動しました";
  if (skipped > 0) line += "（頁番号のない頁 " + std::to_string(skipped) + " 件はスキップ）";
  platform::WriteLine(line);
  return ExitCode::kSuccess;
}

}  // namespace folioset::Program
