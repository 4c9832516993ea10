// "view" and "diff": the common front (arguments, the binder and the
// document), the busy check and the wording of a binder held open elsewhere.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "folioset/commands/common/commands.h"
#include "folioset/commands/common/print_request.h"
#include "folioset/commands/view_diff/view_diff.h"
#include "folioset/core/build/build_document.h"
#include "folioset/core/exit_code.h"
#include "folioset/core/guard/binder_guard.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/links/dwg_link.h"
#include "folioset/core/operation_error.h"
#include "folioset/core/work_dir.h"
#include "folioset/core/xdw/xdw.h"
#include "platform/console.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "shared/scoped_removal.h"
#include "text/one_line.h"
#include "text/whole_number.h"

namespace folioset::Program {

namespace {

constexpr int kDefaultDpi = 100;
constexpr int kMinDpi = 50;
constexpr int kMaxDpi = 300;

// The value after the first occurrence of `option` at or after `from`; none
// when the option is absent or stands last.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, std::size_t from,
                                       const std::string& option) {
  auto at = std::find(args.begin() + std::min(from, args.size()), args.end(), option);
  if (at == args.end() || at + 1 == args.end()) return std::nullopt;
  return *(at + 1);
}

enum class Mode { View, Diff };

int RunOnDocument(const std::vector<std::string>& args, Mode mode, const std::string& binder, std::int32_t number,
                   const std::string& out, int dpi) {
  const std::vector<BinderDoc> docs = ReadBinderDocs(binder, FailedRead::ReadsAsNone);
  auto found = std::find_if(docs.begin(), docs.end(), [&](const BinderDoc& d) { return d.Index == number; });
  if (found == docs.end()) {
    platform::WriteLine("文書" + std::to_string(number) + " がありません（内部文書 " + std::to_string(docs.size()) +
                        " 件）。");
    return ExitCode::kFailed;
  }
  const BinderDoc& doc = *found;
  if (mode == Mode::Diff) {
    if (doc.Dwg.empty()) {
      platform::WriteLine("文書" + std::to_string(number) + " は手動で追加された文書のため、図面と見比べられません。");
      return ExitCode::kFailed;
    }
    if (!DwgLink::Exists(doc.Dwg)) {
      platform::WriteLine("DWG が見つかりません: " + text::OnOneLine(doc.Dwg));
      return ExitCode::kFailed;
    }
    // Refused before the print, as "update" refuses it: the build could not turn the page.
    if (std::optional<BuiltCache::IntMap::value_type> rotation = UnturnableRotation(commands::RecordedRotations(doc))) {
      platform::WriteLine("文書" + std::to_string(number) + " " + UnturnableRotationLine(*rotation));
      return ExitCode::kFailed;
    }
  }
  if (int busy = CheckReadable(binder); busy != ExitCode::kSuccess) return busy;

  const auto work = shared::ScopedRemoval::Folder(NewWorkDir());
  return mode == Mode::View ? ViewCore(doc, binder, out, dpi, work.Path(), args)
                            : DiffCore(args, binder, doc, out, dpi, work.Path());
}

int Front(const std::vector<std::string>& args, Mode mode) {
  const std::string usage = mode == Mode::View
                                ? "使い方: Folioset view <binder.xbd> <文書番号> --out <フォルダ> [--dpi N]"
                                : "使い方: Folioset diff <binder.xbd> <文書番号> --out <フォルダ> [--dpi N]";
  if (args.size() < 2) {
    platform::WriteLine(usage);
    return ExitCode::kFailed;
  }
  const std::string binder = platform::FullPath(args[1]);
  if (!platform::FileExists(binder)) {
    platform::WriteLine("バインダーがありません: " + binder);
    return ExitCode::kFailed;
  }
  EnsureBinder(binder);

  std::optional<std::int32_t> number = args.size() < 3 ? std::nullopt : text::ParseWholeNumber(args[2]);
  if (!number || *number <= 0) {
    platform::WriteLine(usage);
    return ExitCode::kFailed;
  }
  std::optional<std::string> outArg = OptionValue(args, 3, "--out");
  if (!outArg || outArg->empty()) {
    platform::WriteLine("--out に画像の書き出し先フォルダを指定してください。");
    return ExitCode::kFailed;
  }
  const std::string out = platform::FullPath(*outArg);
  platform::CreateDirectories(out);

  int dpi = kDefaultDpi;
  if (std::optional<std::string> dpiArg = OptionValue(args, 3, "--dpi")) {
    std::optional<std::int32_t> value = text::ParseWholeNumber(*dpiArg);
    if (!value || *value < kMinDpi || *value > kMaxDpi) {
      platform::WriteLine("--dpi は 50〜300 の範囲で指定してください。");
      return ExitCode::kFailed;
    }
    dpi = *value;
  }
  // From here on the binder is read: a refusal by a program that holds it
  // is told as such, whichever read meets it first.
  return ReadGuarded(binder, [&] { return RunOnDocument(args, mode, binder, *number, out, dpi); });
}

}  // namespace

int View(const std::vector<std::string>& args) { return Front(args, Mode::View); }

int Diff(const std::vector<std::string>& args) { return Front(args, Mode::Diff); }

int CheckReadable(const std::string& binder) {
  const GuardView guard(binder);
  if (guard.State() != MarkerState::Held) return ExitCode::kSuccess;
  platform::WriteLine(guard.BusyLine());
  platform::WriteLine("  終わってからお試しください。");
  return ExitCode::kBusy;
}

int ReadGuarded(const std::string& binder, const std::function<int()>& body) {
  bool openElsewhere = false;
  // Never probed while a command holds the marker: the exclusive open could
  // make that command's own open of the binder fail.
  if (BinderGuard::MarkerHeld(binder) != MarkerState::Held) {
    try {
      EnsureNotLockedNow(binder);
    } catch (const OperationError&) {
      openElsewhere = true;
    }
  }
  // Only a refusal by the other program's hold is worded as such; any other
  // failure (an image too large, a call that fails on its own) keeps its message.
  auto closeLine = [&] {
    platform::WriteLine("「" + platform::FileNameOf(binder) + "」を閉じてください（DocuWorks などで開かれています）。");
    return ExitCode::kFailed;
  };
  try {
    return body();
  } catch (const OperationError& e) {
    if (!openElsewhere || !e.ResultCode() || !Xdw::IsSharingRefusal(*e.ResultCode())) throw;
    return closeLine();
  } catch (const platform::PlatformError& e) {
    if (!openElsewhere || e.Kind() != platform::ErrorKind::SharingViolation) throw;
    return closeLine();
  }
}

}  // namespace folioset::Program
