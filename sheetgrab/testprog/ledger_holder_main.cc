// Begins a ledger in the folder given first, records the paths given after the
// ready file, creates the ready file and then waits to be killed.
#include <chrono>
#include <thread>

#include "platform/arguments.h"
#include "platform/filesystem.h"
#include "sheetgrab/import_ledger.h"

int main(int argc, char** argv) {
  auto args = platform::CommandLineArguments(argc, argv);
  if (args.size() < 2) return 2;
  auto ledger = sheetgrab::ImportLedger::Begin(args[0]);
  if (!ledger) return 3;
  for (std::size_t i = 2; i < args.size(); ++i) ledger->Record(args[i]);
  platform::WriteAllBytes(args[1], ledger->Path());
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
