#include "platform/printers.h"
#include "platform/standin_printers.h"

// No spooler here: the stand-in's list is the machine's printers.
namespace platform {

std::vector<std::string> InstalledPrinterNames() {
  std::vector<std::string> names;
  for (const StandinPrinter& p : ReadStandinPrinters()) names.push_back(p.name);
  return names;
}

int DeviceCapabilities(const std::string& printer, int capability, void* output) {
  return StandinDeviceCapabilities(printer, capability, output);
}

void AnswerPapersFromStandinList() {}

}  // namespace platform
