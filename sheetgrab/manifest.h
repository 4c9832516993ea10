#pragma once
// Writing the capture manifest beside the staged documents.
#include <string>
#include <vector>

#include "sheetgrab/config.h"
#include "sheetgrab/layout_info.h"
#include "sheetgrab/staged_page.h"
#include "text/datetime.h"

namespace sheetgrab {

// The drawing bytes a run prints, fixed before the console first reads them,
// so that a drawing saved during the run is not recorded as the one printed.
struct PrintedDrawing {
  std::string Sha256;
  text::Ticks LastWriteUtc = 0;

  bool operator==(const PrintedDrawing&) const = default;
};

namespace Program {

// Throws the platform's error when the drawing cannot be read.
PrintedDrawing ReadPrintedDrawing(const std::string& dwgPath);

// "<drawing>.manifest.json" in `stagingFolder`.
std::string ManifestPath(const std::string& stagingFolder, const std::string& dwgPath);

// Writes the manifest at ManifestPath, pages in page order; device,
// paper and plot style are each page's layout's own ("" for pages beyond the
// plotted layouts). Replaces an earlier manifest; when writing fails, none is
// left behind and the error is thrown. Returns the manifest's path.
std::string WriteManifest(const Config& config, const std::string& dwgPath, const PrintedDrawing& drawing,
                          const std::vector<LayoutInfo>& layouts, const std::vector<StagedPage>& staged);

}  // namespace Program

}  // namespace sheetgrab
