#include "sheetgrab/run_state.h"

#include <exception>

#include "platform/console.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "text/one_line.h"

namespace sheetgrab::Program {

namespace {

// Clean-up goes on past anything a part of it throws.
template <typename F>
void BestEffort(F&& part) noexcept {
  try {
    part();
  } catch (...) {
  }
}

void DeleteBorrowed(const std::string& path, std::vector<std::string>& remaining) {
  try {
    platform::DeleteFile(path);
    platform::WriteLine("  一時取り込みを削除: " + text::OnOneLine(platform::FileNameOf(path)));
  } catch (const std::exception& error) {
    remaining.push_back(path);
    platform::WriteLine("  削除失敗 " + text::OnOneLine(platform::FileNameOf(path)) + ": " + error.what());
  }
}

}  // namespace

RunState::~RunState() {
  std::vector<std::string> remaining;
  for (const std::string& path : borrowed) BestEffort([&] { DeleteBorrowed(path, remaining); });
  BestEffort([&] {
    if (ledger) ledger->DisposeKeeping(remaining);  // the next start removes what is left
  });
}

}  // namespace sheetgrab::Program
