/*
 * Builds the change-record document page by page. Each overlay is written to a temporary bitmap,
 * DocuWorks turns it into work\ev<n>.xdw, and the page is reopened for writing so AddHeadline can
 * lay two text annotations over its band. BuildEvidence runs last: it merges the collected page
 * paths into one document in the output folder, named by the drawing and the minute. Large pixel
 * buffers are released as soon as the next step no longer needs them.
 */
#include "folioset/commands/view_diff/change_record.h"

#include <algorithm>

#include "folioset/core/operation_error.h"
#include "folioset/core/raster/raster.h"
#include "folioset/core/xdw/document.h"
#include "folioset/core/xdw/xdw.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"
#include "text/datetime.h"
#include "shared/scoped_removal.h"

namespace folioset::Program {

namespace {

constexpr char kLegend[] = "　　黒＝同一オブジェクト／赤＝削除オブジェクト／青＝追加オブジェクト";
constexpr int kHeadingX = 200;
// Page units between the first heading line and the second one.
constexpr int kSecondLineBelow = 520;

}  // namespace

std::string MakeEvidencePage(Raster::ByteArray overlay, std::int32_t width, std::int32_t height,
                             const std::string& work, int dpi, int n, const std::string& dwg,
                             const std::string& layout, const std::string& percentText) {
  Raster::Banded picture = Raster::WithHeaderBand(overlay, width, height);
  // Swapping with an empty array frees the overlay's memory now, not when the function returns, so
  // the overlay and the banded copy do not stay alive together while the page is made.
  Raster::ByteArray().swap(overlay);
  return MakeEvidencePage(std::move(picture), work, dpi, n, dwg, layout, percentText);
}

std::string MakeEvidencePage(Raster::Banded picture, const std::string& work, int dpi, int n, const std::string& dwg,
                             const std::string& layout, const std::string& percentText) {
  // The file names depend only on n, so calls with the same n and work folder write to the same
  // paths.
  const std::string stem = "ev" + std::to_string(n);
  const std::string bmp = platform::CombinePath(work, stem + ".bmp");
  const std::string page = platform::CombinePath(work, stem + ".xdw");
  auto picturePage = shared::ScopedRemoval::File(bmp);
  Raster::WriteBmp24(bmp, picture.Rgb, picture.Width, picture.Height, dpi);
  Raster::ByteArray().swap(picture.Rgb);

  Xdw::CreateOption option;
  int created = Xdw::XDW_CreateXdwFromImageFileW(Xdw::Wide(bmp).c_str(), Xdw::Wide(page).c_str(), &option);
  // The bitmap is deleted as soon as DocuWorks has read it and before the result is checked. If
  // Check raises, the bitmap is already gone.
  picturePage.Remove();
  Xdw::Check(created, "XDW_CreateXdwFromImageFileW");

  // The band's height in the page's units (1/100 mm), the headings just inside it.
  const int bandUnits = static_cast<int>(static_cast<double>(picture.Band) / dpi * 2540);
  // For example, a 300-pixel band at 300 dpi gives 2540 units, and the first line sits at y =
  // max(100, 423) = 423. Very thin bands still get y = 100.
  const int y = std::max(100, bandUnits / 6);

  Xdw::Document document = Xdw::Document::Open(page, /*write=*/true);
  const std::string firstLine =
      platform::FileNameOf(dwg) + " ｜ " + layout + " ｜ " + text::MinuteText(platform::ToLocalTime(platform::UtcNow()));
  AddHeadline(document.Get(), 1, kHeadingX, y, firstLine, 11, /*bold=*/true);
  AddHeadline(document.Get(), 1, kHeadingX, y + kSecondLineBelow, percentText + kLegend, 9, /*bold=*/false);
  Xdw::Check(Xdw::XDW_SaveDocument(document.Get(), nullptr), "XDW_SaveDocument(エビデンスの見出し)");
  return page;
}

void AddHeadline(Xdw::Handle handle, int page, int x, int y, const std::string& text, int sizePt, bool bold) {
  Xdw::AnnHandle annotation = nullptr;
  Xdw::Check(Xdw::XDW_AddAnnotation(handle, Xdw::kTextAnnotation, page, x, y, nullptr, &annotation, nullptr),
             "XDW_AddAnnotation(エビデンスの見出し)");
  SetAnnString(handle, annotation, "%Text", text);
  SetAnnString(handle, annotation, "%FontName", "ＭＳ ゴシック");
  // The size is passed multiplied by ten, so 11 pt becomes 110.
  SetAnnInt(handle, annotation, "%FontSize", sizePt * 10);
  SetAnnInt(handle, annotation, "%FontStyle", bold ? 2 : 0);
  SetAnnInt(handle, annotation, "%BackColor", 0x010101);
}

std::string BuildEvidence(const std::vector<std::string>& pages, const std::string& out, const std::string& dwg) {
  if (pages.empty()) return "";
  // The stamp stops at the minute, so two runs for the same drawing in one minute get the same
  // name.
  const std::string name = "変更内容_" + platform::StemOf(dwg) + "_" + text::MinuteStamp(platform::ToLocalTime(platform::UtcNow())) + ".xdw";
  const std::string path = platform::CombinePath(out, name);
  shared::ScopedRemoval::File(path).Remove();  // an earlier run's record of the same minute

  try {
    Xdw::MergeFiles(pages, path, "XDW_MergeXdwFilesW(エビデンス)");
  } catch (const OperationError& e) {
    platform::WriteLine(std::string("  変更内容を残す文書は作れませんでした: ") + e.what());
    return "";
  }
  platform::WriteLine("  変更内容を残す文書を作りました（" + std::to_string(pages.size()) + " ページ）");
  return name;
}

}  // namespace folioset::Program
