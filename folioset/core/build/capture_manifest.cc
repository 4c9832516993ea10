#include "folioset/core/build/capture_manifest.h"

#include "platform/console.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "text/compare.h"
#include "text/json.h"
#include "text/one_line.h"

namespace folioset::Program {

namespace {

// The drawing as Sheetgrab records it: its first argument made absolute.
bool NamesDrawing(const std::string& recorded, const std::string& dwg) {
  if (text::EqualsIgnoreCase(recorded, dwg)) return true;
  try {
    return text::EqualsIgnoreCase(recorded, platform::FullPath(dwg));
  } catch (const platform::PlatformError&) {
    return false;
  }
}

// Only a manifest that reads and records another drawing (or none) is not
// this drawing's. One that does not read is passed on, so that the build ends
// with the reader's own error instead of being taken for a missing print.
bool IsAnotherDrawings(const std::string& manifest, const std::string& dwg) {
  text::JsonValue root;
  try {
    root = ReadManifestJson(manifest);
  } catch (const text::JsonError&) {
    return false;
  }
  const text::JsonValue* recorded = root.IsObject() ? root.Find("dwg") : nullptr;
  if (recorded && recorded->IsNull()) return true;
  return recorded && recorded->IsString() && !NamesDrawing(recorded->AsString(), dwg);
}

std::string CaptureManifestPath(const std::string& staging, const std::string& dwg) {
  return platform::CombinePath(staging, platform::StemOf(dwg) + ".manifest.json");
}

}  // namespace

std::string ClearCaptureManifest(const std::string& staging, const std::string& dwg) {
  std::string manifest = CaptureManifestPath(staging, dwg);
  platform::DeleteFile(manifest);
  return manifest;
}

std::optional<std::string> CaptureManifest(const std::string& staging, const std::string& dwg) {
  std::string manifest = CaptureManifestPath(staging, dwg);
  if (platform::RegularFileExists(manifest) && !IsAnotherDrawings(manifest, dwg)) return manifest;
  platform::WriteLine("  マニフェストが見つかりません: " + text::OnOneLine(manifest));
  return std::nullopt;
}

text::JsonValue ReadManifestJson(const std::string& manifest) {
  std::string bytes = platform::ReadAllBytes(manifest);
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  return text::ParseJson(bytes);
}

std::string PageFilePath(const std::string& manifest, const std::string& file) {
  const bool rooted = !platform::RootOf(file).empty();
  return platform::FullPath(rooted ? file : platform::CombinePath(platform::ParentOf(manifest), file));
}

std::optional<std::string> ManifestDigest(const std::string& manifest) {
  text::JsonValue root = ReadManifestJson(manifest);
  const text::JsonValue* digest = root.IsObject() ? root.Find("dwgSha256") : nullptr;
  if (!digest || !digest->IsString()) return std::nullopt;
  return digest->AsString();
}

}  // namespace folioset::Program
