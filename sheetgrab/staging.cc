/*
 * Moves each collected document into the staging folder. Its name is built from the drawing's
 * stem, a page number and the layout name, and one line is printed for each document. A failed
 * move is reported and skipped.
 */
#include "sheetgrab/staging.h"

#include "platform/console.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "sheetgrab/sanitize.h"
#include "sheetgrab/shared_helpers.h"
#include "text/one_line.h"

namespace sheetgrab::Program {

namespace {

// Pads to two digits only: 9 gives "09", while 100 stays "100".
std::string AtLeastTwoDigits(std::size_t number) {
  std::string digits = std::to_string(number);
  return digits.size() < 2 ? "0" + digits : digits;
}

}  // namespace

std::vector<StagedPage> Stage(const Config& config, const std::string& dwgPath,
                              const std::vector<LayoutInfo>& layouts, const std::vector<CapturedFile>& collected) {
  const std::string folder = config.StagingFolder.value_or("");
  const std::string base = Sanitize(platform::StemOf(dwgPath));
  std::vector<StagedPage> staged;
  for (std::size_t i = 0; i < collected.size(); ++i) {
    // With three layouts, the fourth document is named "unknown4".
    const std::string layout = i < layouts.size() ? layouts[i].Name : "unknown" + std::to_string(i + 1);
    const std::string target =
        platform::CombinePath(folder, base + "__" + AtLeastTwoDigits(i + 1) + "_" + Sanitize(layout) + ".xdw");
    const std::string& source = collected[i].Path;
    // If either step fails, the document is skipped and its source stays put. i still advances, so
    // later pages keep their numbers.
    try {
      platform::DeleteFile(target);  // an earlier run's page of the same name
      platform::MoveNoOverwrite(source, target);
    } catch (const platform::PlatformError& error) {
      platform::WriteLine("  " + text::OnOneLine(layout) + "  移動失敗: " + error.what() + AccessHint::For(error));
      continue;
    }
    platform::WriteLine("  " + text::OnOneLine(layout) + "  ->  " + text::OnOneLine(platform::FileNameOf(target)) +
                        "（元: " + text::OnOneLine(platform::FileNameOf(source)) + "）");
    staged.push_back(StagedPage{layout, target});
  }
  return staged;
}

}  // namespace sheetgrab::Program
