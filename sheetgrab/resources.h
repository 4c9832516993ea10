#pragma once
// The checks before printing: every layout's output device, a substitute for
// a missing one with its paper, and the plot-style tables, borrowing missing
// files from the drawing's folder for the run.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sheetgrab/config.h"
#include "sheetgrab/import_ledger.h"
#include "sheetgrab/layout_info.h"
#include "text/compare.h"

namespace sheetgrab {

using NameSet = std::set<std::string, text::LessIgnoreCase>;

namespace Program {

NameSet InstalledPrinters();

// Prints the report and decides whether the run may plot. `device` becomes
// the one substitute (or empty: each layout plots with its own) and `paper`
// the substitute's paper for the layouts' sheet.
bool ResolveResources(const Config& cfg, const std::string& dwg, const std::vector<LayoutInfo>& layouts,
                      std::vector<std::string>& imported, ImportLedger* ledger, std::string& device,
                      std::optional<std::string>& paper);

// The configured substitute for `device` (else the DocuWorks Printer) when it
// is available; prints its line and adds it to `substitutes`.
bool TrySubstitute(const Config& cfg, const std::string& device, const NameSet& printers, NameSet& substitutes);

// Whether `folder` holds `name` now, copying it from `dwgDir` when it does
// not (recorded in `ledger` first and listed in `imported`).
bool TryImport(const std::string& dwgDir, const std::optional<std::string>& folder, const std::string& name,
               std::vector<std::string>& imported, ImportLedger* ledger);

}  // namespace Program
}  // namespace sheetgrab
