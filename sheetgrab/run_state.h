#pragma once
// What a capture run made that has to go again, whatever way the run ends:
// the copies borrowed into the CAD program's folders, the ledger that lists
// them, and the run's work folder.
#include <optional>
#include <string>
#include <vector>

#include "shared/scoped_removal.h"
#include "sheetgrab/import_ledger.h"

namespace sheetgrab::Program {

class RunState {
 public:
  RunState() = default;
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;
  // Deletes each borrowed copy, printing a line for each; the ledger keeps the
  // ones that stay for the next start's sweep. Then the work folder goes (it
  // is the first member). Nothing here fails the run.
  ~RunState();

  std::optional<shared::ScopedRemoval> workDir;
  std::vector<std::string> borrowed;
  std::optional<ImportLedger> ledger;
};

}  // namespace sheetgrab::Program
