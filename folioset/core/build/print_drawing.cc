/*
 * Prints one drawing into the staging folder and reports the result as a Print: not printed,
 * printed with no manifest, or the manifest text, together with the capture's exit code.
 */
#include "folioset/core/build/print_drawing.h"

#include "folioset/core/build/capture.h"
#include "folioset/core/build/capture_manifest.h"

namespace folioset::Program {

Print PrintDrawing(const std::string& capture, const std::string& dwg,
                   const std::optional<std::vector<std::string>>& layouts, const std::string& staging) {
  // The old manifest is cleared first, so a manifest from an earlier run is never taken as this
  // print's.
  ClearCaptureManifest(staging, dwg);
  const std::optional<int> exit = RunCaptureForExitCode(capture, dwg, layouts, staging);
  // An empty exit code also differs from 0, so a capture that never started reports kNotPrinted.
  if (exit != 0) return {Print::Outcome::kNotPrinted, "", exit};
  std::optional<std::string> manifest = CaptureManifest(staging, dwg);
  if (!manifest) return {Print::Outcome::kNoManifest, "", exit};
  return {Print::Outcome::kTaken, *manifest, exit};
}

}  // namespace folioset::Program
