#pragma once
// The record of the files one run borrows into the CAD program's folders, kept
// on disk so that the next run can remove what a killed run left behind. A
// ledger belongs to a live run exactly while that run holds its file open.
#include <optional>
#include <string>
#include <vector>

#include "platform/file.h"

namespace sheetgrab {

class ImportLedger {
 public:
  // Quillmate\imported in the roaming application-data folder.
  static std::string LedgerFolder();

  // A new ledger file, held open with read sharing only; none when anything
  // about making it fails (the run goes on without one).
  static std::optional<ImportLedger> Begin();
  static std::optional<ImportLedger> Begin(const std::string& folder);

  ImportLedger(ImportLedger&& other) noexcept;
  ImportLedger& operator=(ImportLedger&& other) noexcept;
  ImportLedger(const ImportLedger&) = delete;
  ImportLedger& operator=(const ImportLedger&) = delete;
  ~ImportLedger();  // disposes

  const std::string& Path() const { return path_; }

  // Appends `path` and forces it to the disk before the caller makes the copy;
  // a failed write is passed over (the copy happens all the same).
  void Record(const std::string& path);
  // Closes and deletes the ledger; a ledger that cannot be deleted stays for a
  // later sweep. Calling it again does nothing.
  void Dispose();

  // Closes the ledger but leaves it on disk listing only `remaining`, the
  // copies that could not be deleted, for the next run's sweep.
  void DisposeKeeping(const std::vector<std::string>& remaining);

  // Deletes the files listed in every ledger that no live run holds, then
  // those ledgers, printing each deletion and a summary. A ledger stays,
  // listing what is left, while any of its files cannot be deleted.
  static void SweepLeftovers();
  static void SweepLeftovers(const std::string& folder);

  // Full paths of the "*.txt" files directly in `folder`; empty when listing fails.
  static std::vector<std::string> SafeEnumerate(const std::string& folder);
  // The ledger opened for sweeping, or none while another run holds it or
  // access is refused.
  static std::optional<platform::File> TryGrab(const std::string& path);

  // Sheetgrab's own work folders in the temporary folder.
  static void SweepOldWorkDirs();

 private:
  ImportLedger(std::string path, platform::File stream);

  std::string path_;
  platform::File stream_;
  bool live_ = false;
};

}  // namespace sheetgrab
