#pragma once
// The manifest a capture leaves in the staging folder, which every drawing of
// a run shares: cleared before the capture, so that nothing an earlier print
// left there can be taken for this drawing's, and taken afterwards only when
// it names the drawing printed. Program::PrintDrawing (print_drawing.h) does
// both around the capture.
#include <optional>
#include <string>

#include "text/json.h"

namespace folioset::Program {

// Deletes the drawing's manifest (its file name without extension and
// ".manifest.json" in the staging folder) when it is there; returns its path. Throws PlatformError
// when it is there and cannot be deleted.
std::string ClearCaptureManifest(const std::string& staging, const std::string& dwg);

// The manifest's path when it exists and is not another drawing's: its "dwg"
// names the drawing (letter case ignored), or it does not read as a manifest
// at all, which the build then reports with the reader's error. A missing
// manifest, or one whose "dwg" is another drawing or null, prints
// "  マニフェストが見つかりません: " and the path, and gives none. Throws
// PlatformError when the file is there and cannot be read.
std::optional<std::string> CaptureManifest(const std::string& staging, const std::string& dwg);

// The one reading of a manifest file: its bytes as JSON, a leading
// byte-order mark skipped; only a regular file is read
// (platform::ReadAllBytes). Throws PlatformError and text::JsonError.
text::JsonValue ReadManifestJson(const std::string& manifest);

// The full path of a page's "file": taken from the manifest's folder, a
// rooted one as it stands. Throws PlatformError for a path the platform
// cannot make full.
std::string PageFilePath(const std::string& manifest, const std::string& file);

// The manifest's "dwgSha256" when it is a string, else none; what the print
// says it was made from. Throws what ReadManifestJson throws.
std::optional<std::string> ManifestDigest(const std::string& manifest);

}  // namespace folioset::Program
