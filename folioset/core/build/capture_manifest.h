#pragma once
// The manifest a capture leaves in the staging folder, which every drawing of
// a run shares: cleared before the capture, so that nothing an earlier print
// left there can be taken for this drawing's, and taken afterwards only when
// it names the drawing printed. "update", "diff", "create" and "add" use it:
//
//   Program::ClearCaptureManifest(staging, dwg);
//   if (!Program::RunCapture(capture, dwg, layouts, staging)) { ...; return ExitCode::kNotCollected; }
//   std::optional<std::string> manifest = Program::CaptureManifest(staging, dwg);
//   if (!manifest) return ExitCode::kNotCollected;
#include <optional>
#include <string>

namespace folioset::Program {

// The staging folder joined with the drawing's file name without extension
// and ".manifest.json".
std::string CaptureManifestPath(const std::string& staging, const std::string& dwg);

// Deletes that file when it is there; returns its path. Throws PlatformError
// when it is there and cannot be deleted.
std::string ClearCaptureManifest(const std::string& staging, const std::string& dwg);

// The manifest's path when it exists and is not another drawing's: its "dwg"
// names the drawing (letter case ignored), or it does not read as a manifest
// at all, which the build then reports with the reader's error. A missing
// manifest, or one whose "dwg" is another drawing or null, prints
// "  マニフェストが見つかりません: " and the path, and gives none. Throws
// PlatformError when the file is there and cannot be read.
std::optional<std::string> CaptureManifest(const std::string& staging, const std::string& dwg);

}  // namespace folioset::Program
