// "order": puts a binder's documents into a new order. Only the documents
// that must move are taken out and put back, each as the copy made of it
// before the first change, with its pages, attributes and annotations.
#include <algorithm>
#include <string>
#include <vector>

#include "folioset/commands/common/commands.h"
#include "folioset/commands/common/edit_checks.h"
#include "folioset/commands/common/pgn_annotations.h"
#include "folioset/commands/common/replace_document.h"
#include "folioset/core/build/create_binder.h"
#include "folioset/core/build/verify.h"
#include "folioset/core/cache/built_cache.h"
#include "folioset/core/exit_code.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/work_dir.h"
#include "folioset/core/xdw/copy_out.h"
#include "folioset/core/xdw/document.h"
#include "folioset/core/xdw/xdw.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "shared/scoped_removal.h"
#include "text/whole_number.h"

namespace folioset::Program {

namespace {

// The typed numbers, or none when an item is no whole number.
std::optional<std::vector<int>> ReadOrderList(const std::string& typed) {
  std::vector<int> numbers;
  for (std::size_t start = 0; start <= typed.size();) {
    std::size_t comma = std::min(typed.find(',', start), typed.size());
    if (comma > start) {
      std::optional<std::int32_t> n = text::ParseWholeNumber(typed.substr(start, comma - start));
      if (!n) return std::nullopt;
      numbers.push_back(*n);
    }
    start = comma + 1;
  }
  return numbers;
}

bool IsPermutation(const std::vector<int>& order, int count) {
  if (order.size() != std::size_t(count)) return false;
  std::vector<bool> seen(std::size_t(count) + 1, false);
  for (int n : order) {
    if (n < 1 || n > count || seen[std::size_t(n)]) return false;
    seen[std::size_t(n)] = true;
  }
  return true;
}

// One step of the reordering: the document at `from` goes, the copy of
// document `doc` comes in at `to`.
struct Move {
  int From;
  int To;
  int Doc;
};

// Walks the positions front to back; a position that does not yet hold its
// document gets it from further back (positions in front are final).
std::vector<Move> PlanMoves(const std::vector<int>& order) {
  std::vector<int> arrangement(order.size());
  for (std::size_t i = 0; i < arrangement.size(); ++i) arrangement[i] = int(i) + 1;
  std::vector<Move> moves;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (arrangement[i] == order[i]) continue;
    auto from = std::find(arrangement.begin() + std::ptrdiff_t(i), arrangement.end(), order[i]);
    moves.push_back({int(from - arrangement.begin()) + 1, int(i) + 1, order[i]});
    arrangement.erase(from);
    arrangement.insert(arrangement.begin() + std::ptrdiff_t(i), order[i]);
  }
  return moves;
}

std::string ArrowedOrder(const std::vector<int>& order) {
  std::string text;
  for (std::size_t i = 0; i < order.size(); ++i) text += (i == 0 ? "" : " → ") + std::to_string(order[i]);
  return text;
}

}  // namespace

int Order(const std::vector<std::string>& args) {
  if (args.size() < 3) {
    platform::WriteLine("使い方: Folioset order <binder.xbd> \"3,1,2\"");
    return ExitCode::kFailed;
  }
  const std::string binder = platform::FullPath(args[1]);
  if (commands::ReportMissingBinder(binder)) return ExitCode::kFailed;
  EnsureNotLocked(binder);
  const std::optional<std::vector<int>> order = ReadOrderList(args[2]);
  if (!order) {
    platform::WriteLine("並び順は「3,1,2」のように文書番号をカンマで区切って指定してください。");
    return ExitCode::kFailed;
  }
  auto work = shared::ScopedRemoval::Folder(NewWorkDir());

  std::vector<std::string> copies;  // by document number - 1
  std::vector<std::string> names;
  bool hasPageNumbers = false;
  std::vector<Move> moves;
  {
    Xdw::Document view = Xdw::Document::Open(binder, /*write=*/false);
    const int count = Xdw::Info(view.Get()).Documents;
    if (!IsPermutation(*order, count)) {
      platform::WriteLine("並び順は 1〜" + std::to_string(count) + " を 1 回ずつ、全部で " + std::to_string(count) +
                          " 個並べてください（指定: " + args[2] + "）。");
      return ExitCode::kFailed;
    }
    moves = PlanMoves(*order);
    if (moves.empty()) {
      platform::WriteLine("■ 並び順は変わっていません。");
      return ExitCode::kSuccess;
    }
    int settings = Xdw::XDW_GetUserAttribute(view.Get(), kPgnCfgName, nullptr, 0, nullptr);
    Xdw::Check(settings, "XDW_GetUserAttribute(頁振り設定)");
    hasPageNumbers = settings > 0;
    for (int d = 1; d <= count; ++d) {
      copies.push_back(platform::CombinePath(work.Path(), "doc" + std::to_string(d) + ".xdw"));
      Xdw::CopyDocumentOut(view.Get(), d, copies.back());
      names.push_back(Xdw::GetDocName(view.Get(), d, FailedRead::Throws));
    }
  }
  // A moved document comes back under the name it had; one without a name
  // would come back under its work file's name.
  for (const Move& move : moves) {
    const std::size_t doc = std::size_t(move.Doc) - 1;
    if (names[doc].empty()) {
      platform::WriteLine("文書" + std::to_string(move.Doc) +
                          " の名前を読み取れないため、並べ替えを中止しました（バインダーは変えていません）。");
      return ExitCode::kFailed;
    }
    Xdw::AnsiSafePath(FileNamedAs(copies[doc], names[doc]));  // refused here, before the binder is written
  }

  {
    Xdw::Document handle = OpenBinderForWrite(binder);
    for (const Move& move : moves) {
      const std::size_t doc = std::size_t(move.Doc) - 1;
      commands::ReplaceDocument(handle.Get(), move.From, move.To, {{copies[doc], names[doc]}}, "");
    }
    SaveBinder(handle.Get(), "XDW_SaveDocument");
    WritesDone();
  }
  platform::WriteLine("■ 文書を並べ替えました: " + ArrowedOrder(*order));
  if (hasPageNumbers) platform::WriteLine("  ※ 頁番号は並べ替え前の番号のままです。一覧の上に出る帯から振り直せます。");
  BuiltCache::DropAll(binder);
  Verify(binder);
  return ExitCode::kSuccess;
}

}  // namespace folioset::Program
