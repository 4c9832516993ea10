/*
 * Checks made before a binder edit writes anything: a missing binder is reported by path, and the
 * document count is read on a view opened read-only.
 */
#include "folioset/commands/common/edit_checks.h"

#include "folioset/core/xdw/document.h"
#include "folioset/core/xdw/xdw.h"
#include "platform/console.h"
#include "platform/filesystem.h"

namespace folioset::commands {

bool ReportMissingBinder(const std::string& binder) {
  if (platform::FileExists(binder)) return false;
  platform::WriteLine("バインダーがありません: " + binder);
  return true;
}

int DocumentCount(const std::string& binder) {
  Xdw::Document view = Xdw::Document::Open(binder, /*write=*/false);
  return Xdw::Info(view.Get()).Documents;
}

// For a count of 3 this gives "文書番号は 1〜3 で指定してください".
std::string DocNumberRange(int count) { return "文書番号は 1〜" + std::to_string(count) + " で指定してください"; }

}  // namespace folioset::commands
