#pragma once
// The manifest a capture leaves in the staging folder, which every drawing of
// a run shares: cleared before the capture, so that nothing an earlier print
// left there can be taken for this drawing's, and taken afterwards only when
// it names the drawing printed. Program::PrintDrawing (print_drawing.h) does
// both around the capture.
#include <optional>
#include <string>

namespace folioset::Program {

// The staging folder joined with the drawing's file name without extension
// and ".manifest.json".
std::string CaptureManifestPath(const std::string& staging, const std::string& dwg);

// Deletes that file when it is there; returns its path. Throws PlatformError
// when it is there and cannot be deleted.
std::string ClearCaptureManifest(const std::string& staging, const std::string& dwg);

// The manifest's path when it exists, reads as JSON and its "dwg" is the
// drawing (letter case ignored). Otherwise prints
// "  マニフェストが見つかりません: " and the path, and gives none.
std::optional<std::string> CaptureManifest(const std::string& staging, const std::string& dwg);

}  // namespace folioset::Program
