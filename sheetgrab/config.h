#pragma once
// Sheetgrab's settings, as read once at the start of a run from the file that
// the companion settings program writes.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "text/compare.h"

namespace sheetgrab {

// Device names are Windows names: matched without regard to case.
using DeviceSubstitutionMap = std::map<std::string, std::optional<std::string>, text::LessIgnoreCase>;

struct Config {
  std::optional<std::string> AccoreConsole;
  std::optional<std::string> PlotStylesFolder;
  std::optional<std::string> PlottersFolder;
  std::vector<std::optional<std::string>> WatchFolders;
  std::optional<std::string> StagingFolder;
  DeviceSubstitutionMap DeviceSubstitutions;
  std::int32_t ScanTimeoutSec = 0;
  std::int32_t PlotTimeoutSec = 0;
  std::int32_t CaptureTimeoutSec = 0;
  std::int32_t StableMs = 0;
  std::int32_t PlotRetries = 0;
  std::int32_t FileDiaRestore = 1;  // 0 or 1

  bool operator==(const Config&) const = default;
};

// A limit in seconds as milliseconds, counted in 64 bits: every 32-bit value
// converts without overflow. Values of zero or below pass through unchanged.
constexpr std::chrono::milliseconds SecondsToMs(std::int32_t seconds) {
  return std::chrono::milliseconds(std::int64_t{seconds} * 1000);
}

}  // namespace sheetgrab
