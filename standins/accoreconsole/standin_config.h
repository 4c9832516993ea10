#pragma once
// The stand-ins' settings: one JSON file named by the environment variable
// QM_ACCORE_STANDIN (see README.md). Without it every switch is off.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace accorestandin {

struct PaperSize {
  std::string name;
  double width = 0, height = 0;  // millimetres
};

struct StandinConfig {
  std::string outputFolder;    // the DocuWorks Printer stand-in's folder
  std::string plottersFolder;  // where a ".pc3" device must exist
  std::string documentPrinter = "DocuWorks Printer";
  std::string documentName;  // names documents after this instead of the drawing
  std::int32_t exitDelayMs = 0;
  std::int32_t printDelayMs = 0;
  std::int32_t writeMs = 0;
  std::int32_t growMs = 60'000;
  std::vector<std::string> missingLayouts, emptyLayouts, growingLayouts, doubledLayouts, brokenMarkers;
  bool printBeforeExit = false;  // the console writes the documents itself, then exits
  bool duplicateMarkers = false;
  std::string hang;  // "scan", "plot" or "both"
  std::int32_t hangMs = 600'000;
  std::string holdFile;  // the hanging grandchild holds this file open without sharing

  // The papers of a printer of the "printers" list, none when unknown.
  std::vector<std::pair<std::string, std::vector<PaperSize>>> printers;
};

// Throws std::runtime_error for a file that exists but does not read.
StandinConfig LoadStandinConfig();

bool Lists(const std::vector<std::string>& names, const std::string& name);

}  // namespace accorestandin
