/*
 * Writes the capture manifest. ReadPrintedDrawing fixes the drawing's SHA-256 and last write time,
 * and ManifestPath names the file after the sanitized stem of the drawing. WriteManifest numbers
 * the staged pages from 1 in the order given. Each page gets device, paper and ctb from the first
 * layout whose name matches exactly, with case. The generation time is stamped just before the
 * bytes are written.
 */
#include "sheetgrab/manifest.h"

#include <algorithm>

#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"
#include "shared/scoped_removal.h"
#include "sheetgrab/app_json.h"
#include "sheetgrab/manifest_json.h"
#include "sheetgrab/sanitize.h"
#include "sheetgrab/shared_helpers.h"

namespace sheetgrab::Program {

PrintedDrawing ReadPrintedDrawing(const std::string& dwgPath) {
  PrintedDrawing drawing;
  drawing.Sha256 = Sha256(dwgPath);
  drawing.LastWriteUtc = platform::LastWriteTimeUtc(dwgPath);
  return drawing;
}

std::string ManifestPath(const std::string& stagingFolder, const std::string& dwgPath) {
  return platform::CombinePath(stagingFolder, Sanitize(platform::StemOf(dwgPath)) + ".manifest.json");
}

std::string WriteManifest(const Config& config, const std::string& dwgPath, const PrintedDrawing& drawing,
                          const std::vector<LayoutInfo>& layouts, const std::vector<StagedPage>& staged) {
  const std::string path = ManifestPath(config.StagingFolder.value_or(""), dwgPath);
  ManifestJson manifest{dwgPath, drawing.Sha256, drawing.LastWriteUtc, 0, {}};
  for (const StagedPage& page : staged) {
    // The index is the count of pages already added plus one, so the pages are numbered 1, 2, 3
    // whatever their file names say.
    ManifestPageJson entry{static_cast<std::int32_t>(manifest.Pages.size() + 1), page.Layout,
                           platform::FileNameOf(page.Path), "", "", ""};
    auto layout = std::find_if(layouts.begin(), layouts.end(),
                               [&](const LayoutInfo& l) { return l.Name == page.Layout; });
    if (layout != layouts.end()) {
      entry.Device = layout->Device;
      entry.Paper = layout->Paper;
      entry.Ctb = layout->Ctb;
    }
    manifest.Pages.push_back(std::move(entry));
  }
  manifest.GeneratedUtc = platform::UtcNow();
  // A cut-off manifest, or the last run's listing files that were just
  // replaced, must not be read as this capture.
  auto unfinished = shared::ScopedRemoval::File(path);
  platform::WriteAllBytes(path, JsonIndented(manifest));
  unfinished.Keep();
  return path;
}

}  // namespace sheetgrab::Program
