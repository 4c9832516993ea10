#pragma once
// The printer list of the console stand-in's settings file: the printers that
// count as installed where no spooler exists, with the papers of each.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct StandinPaper {
  std::string name;
  std::int32_t width = 0;  // tenths of a millimetre, as the spooler gives them
  std::int32_t height = 0;
};

struct StandinPrinter {
  std::string name;
  std::vector<StandinPaper> papers;
};

// The "printers" of the file that kStandinSettingsVariable names; none when
// the variable is unset or the file cannot be read or parsed.
std::vector<StandinPrinter> ReadStandinPrinters();

// DeviceCapabilities answered from ReadStandinPrinters.
int StandinDeviceCapabilities(const std::string& printer, int capability, void* output);

}  // namespace platform
