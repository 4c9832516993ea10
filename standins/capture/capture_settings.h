#pragma once
// The capture stand-in's settings: one JSON file named by the environment
// variable QM_CAPTURE_STANDIN (see README.md). Without it the stand-in stages
// one page per layout and writes a manifest, as a complete capture does.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace capturestandin {

inline constexpr const char* kSettingsVariable = "QM_CAPTURE_STANDIN";

struct CaptureSettings {
  std::int32_t exitCode = 0;
  bool writeManifest = true;
  // Only the first runs, as many as this, write the manifest (counted by the log).
  std::optional<std::int32_t> manifestRuns;
  // Replaces the manifest's "dwg" (the drawing's full path); null writes null.
  std::optional<std::optional<std::string>> manifestDwg;
  std::optional<std::string> manifestText;  // written as the manifest, as it is
  std::optional<std::vector<std::string>> layouts;
  std::int32_t scanExitCode = 0;        // of a "--scan-only" run
  std::optional<std::string> scanText;  // printed by a "--scan-only" run instead of the listing
  std::int32_t pagesPerLayout = 1;
  std::vector<std::pair<std::string, std::int32_t>> pages;  // per layout, over pagesPerLayout
  std::string stagingFolder;  // when no "--staging" is given
  std::string log;            // one line per run: the arguments as a JSON array
};

// Throws std::runtime_error for a file that exists but does not read.
CaptureSettings LoadCaptureSettings();

}  // namespace capturestandin
