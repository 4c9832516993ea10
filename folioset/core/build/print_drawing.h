#pragma once
// One drawing printed into the staging folder and the manifest it left taken:
// the step that "create", "add", "update" and "diff" share. Each caller says
// in its own words that the print failed.
#include <optional>
#include <string>
#include <vector>

namespace folioset::Program {

struct Print {
  enum class Outcome {
    kTaken,       // Manifest names the manifest of this drawing
    kNotPrinted,  // the capture did not end with 0 (or never started); the caller's line follows
    kNoManifest,  // the capture ended well but left no manifest of this drawing; its line is printed
  };
  Outcome Result = Outcome::kNotPrinted;
  std::string Manifest;
  std::optional<int> CaptureExit;  // none when the capture was not started
};

// Clears the drawing's manifest in `staging`, runs the capture and takes the
// manifest. Throws what ClearCaptureManifest and RunCapture throw.
Print PrintDrawing(const std::string& capture, const std::string& dwg,
                   const std::optional<std::vector<std::string>>& layouts, const std::string& staging);

}  // namespace folioset::Program
