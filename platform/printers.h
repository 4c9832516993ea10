#pragma once
// Installed Windows printers and the papers their drivers report. On POSIX
// (and, in test builds only, for Windows printers whose driver reports no
// papers) both come from the printer list of the console stand-in's settings
// file, the file named by kStandinSettingsVariable.
#include <string>
#include <vector>

// <windows.h> maps this name onto DeviceCapabilitiesW; ours is a function of its own.
#ifdef DeviceCapabilities
#undef DeviceCapabilities
#endif

namespace platform {

// The environment variable that names the console stand-in's settings file.
inline constexpr const char* kStandinSettingsVariable = "QM_ACCORE_STANDIN";

// Names of the printers registered on the local machine (the sub-keys of
// SYSTEM\CurrentControlSet\Control\Print\Printers under HKEY_LOCAL_MACHINE,
// 64-bit view). A missing key gives none; a read error gives the names read
// so far. Never throws.
std::vector<std::string> InstalledPrinterNames();

// The spooler's capability numbers that the programs ask for.
inline constexpr int kDcPaperSize = 3;    // output: one {int32 x, int32 y} per paper, 1/10 mm
inline constexpr int kDcPaperNames = 16;  // output: 64 UTF-16 code units per paper, NUL padded
inline constexpr int kPaperNameUnits = 64;

// DeviceCapabilitiesW(printer, no port, capability, output, no device mode):
// the count of items, or -1 on failure (an unknown printer, a plotter
// configuration name, any error). With `output` null only the count is
// given; otherwise `output` must hold that many items of the capability's
// shape. Never throws.
int DeviceCapabilities(const std::string& printer, int capability, void* output);

// For test binaries only, never called by a product: from now on, a printer
// whose driver reports no papers (under Wine a printer known only to the
// registry has no driver) answers from the stand-in list instead. On POSIX
// the stand-in list is always the answer, so this does nothing there.
void AnswerPapersFromStandinList();

}  // namespace platform
