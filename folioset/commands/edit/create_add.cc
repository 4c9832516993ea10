// "create" (a new binder from a list of drawings) and "add" (one more drawing
// at the end of a binder): each drawing printed by Sheetgrab, merged into one
// tagged document.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "folioset/commands/common/commands.h"
#include "folioset/core/build/build_document.h"
#include "folioset/core/build/capture.h"
#include "folioset/core/build/print_drawing.h"
#include "folioset/core/build/create_binder.h"
#include "folioset/core/build/verify.h"
#include "folioset/core/cache/built_cache.h"
#include "folioset/core/exit_code.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/links/dwg_link.h"
#include "folioset/core/links/mode_label.h"
#include "folioset/core/operation_error.h"
#include "folioset/core/tags/binder_docs.h"
#include "folioset/core/work_dir.h"
#include "folioset/core/xdw/document.h"
#include "folioset/core/xdw/xdw.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "shared/scoped_removal.h"
#include "text/joined.h"
#include "text/json.h"
#include "text/one_line.h"

namespace folioset::Program {

namespace {

using Layouts = std::optional<std::vector<std::string>>;  // none: every layout

struct ListedDrawing {
  std::string Dwg;  // full path
  Layouts Names;
};

std::string Ordinal(std::size_t index) { return std::to_string(index + 1) + " 番目の要素"; }

// The drawing list of "create": a strict JSON array of {"dwg", "layouts"}.
std::vector<ListedDrawing> ReadDrawingList(const std::string& path) {
  std::string bytes = platform::ReadAllBytes(path);
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  text::JsonValue root;
  try {
    root = text::ParseJson(bytes);
  } catch (const text::JsonError& e) {
    throw OperationError("spec を JSON として読めません: " + std::string(e.what()));
  }
  if (!root.IsArray()) throw OperationError("spec は配列で書いてください（[{\"dwg\": ...}, ...]）。");
  std::vector<ListedDrawing> drawings;
  for (std::size_t i = 0; i < root.Items().size(); ++i) {
    const text::JsonValue& item = root.Items()[i];
    if (!item.IsObject()) throw OperationError("spec の " + Ordinal(i) + "がオブジェクトではありません。");
    const text::JsonValue* dwg = item.Find("dwg");
    if (dwg == nullptr || !dwg->IsString())
      throw OperationError("spec の " + Ordinal(i) + "に文字列の \"dwg\" がありません。");
    ListedDrawing drawing{platform::FullPath(dwg->AsString()), std::nullopt};
    if (const text::JsonValue* layouts = item.Find("layouts")) {
      if (!layouts->IsArray())
        throw OperationError("spec の " + Ordinal(i) + "の \"layouts\" が配列ではありません。");
      std::vector<std::string> names;
      for (const text::JsonValue& name : layouts->Items()) {
        if (!name.IsString() && !name.IsNull())
          throw OperationError("spec の " + Ordinal(i) + "の \"layouts\" に文字列でない名前があります。");
        names.push_back(name.IsNull() ? "" : name.AsString());
      }
      if (!names.empty()) drawing.Names = std::move(names);
    }
    drawings.push_back(std::move(drawing));
  }
  return drawings;
}

std::string LayoutsNote(const Layouts& names) {
  if (!names) return "（全レイアウト）";
  return "  レイアウト: " + text::OnOneLine(text::Joined(*names, ", "));
}

// Prints one drawing into the staging folder; the manifest it left, or none
// after the lines that say why (the command then ends with kNotCollected).
std::optional<std::string> PrintForManifest(const std::string& capture, const std::string& dwg, const Layouts& names,
                                            const std::string& staging) {
  const Print print = PrintDrawing(capture, dwg, names, staging);
  if (print.Result == Print::Outcome::kNotPrinted) platform::WriteLine("  印刷に失敗しました。中止します。");
  if (print.Result != Print::Outcome::kTaken) return std::nullopt;
  return print.Manifest;
}

// The mode that most of the binder's drawings are recorded with; a tie goes to
// the mode met first, a binder without drawings gets "rel".
std::string UsualPathMode(const std::vector<BinderDoc>& docs) {
  std::vector<std::pair<std::string, int>> groups;  // in order of first appearance
  for (const BinderDoc& doc : docs) {
    if (doc.Dwg.empty()) continue;
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == doc.PathMode; });
    if (it == groups.end())
      groups.emplace_back(doc.PathMode, 1);
    else
      ++it->second;
  }
  if (groups.empty()) return "rel";
  auto best = groups.begin();
  for (auto it = groups.begin(); it != groups.end(); ++it)
    if (it->second > best->second) best = it;
  return best->first;
}

}  // namespace

int Create(const std::vector<std::string>& args) {
  auto spec = std::find(args.begin(), args.end(), "--spec");
  // A binder typed as an option is a slip of the order, never a file to make.
  if (spec == args.end() || spec + 1 == args.end() || args[1].starts_with("--")) {
    platform::WriteLine("使い方: Folioset create <出力.xbd> --spec <spec.json> [--capture <exe>]");
    return ExitCode::kFailed;
  }
  const std::string binder = platform::FullPath(args[1]);
  const std::string& listPath = *(spec + 1);
  if (!platform::RegularFileExists(listPath)) {
    platform::WriteLine("spec が見つかりません: " + listPath);
    return ExitCode::kFailed;
  }
  const std::vector<ListedDrawing> drawings = ReadDrawingList(listPath);
  if (drawings.empty()) {
    platform::WriteLine("spec に DWG がありません。");
    return ExitCode::kFailed;
  }
  for (const ListedDrawing& drawing : drawings) {
    if (!DwgLink::Exists(drawing.Dwg)) {  // also a path holding NUL
      platform::WriteLine("DWG がありません: " + text::OnOneLine(drawing.Dwg));
      return ExitCode::kFailed;
    }
  }
  // A viewer holding the binder, or a file that is no binder (the list, a
  // drawing), refuses the command before anything is printed.
  EnsureReplaceableBinder(binder);

  const std::string capture = ResolveCapture(args);
  auto work = shared::ScopedRemoval::Folder(NewWorkDir());
  const std::string staging = StagingDir(work.Path());
  std::vector<std::pair<std::string, std::string>> built;
  for (const ListedDrawing& drawing : drawings) {
    platform::WriteLine("\n--- " + text::OnOneLine(platform::FileNameOf(drawing.Dwg)) + LayoutsNote(drawing.Names) + " ---");
    std::optional<std::string> manifest = PrintForManifest(capture, drawing.Dwg, drawing.Names, staging);
    if (!manifest) return ExitCode::kNotCollected;
    BuildResult result = BuildDocument(*manifest, work.Path(), binder, nullptr, "rel");
    built.emplace_back(result.Path, result.Dwg);
  }
  CreateBinder(binder, built);
  WritesDone();
  Verify(binder);
  platform::WriteLine("\n■ バインダーを作成しました: " + binder);
  return ExitCode::kSuccess;
}

int Add(const std::vector<std::string>& args) {
  if (args.size() < 3) {
    platform::WriteLine("使い方: Folioset add <binder.xbd> <dwg> [--layouts \"a|b\"]");
    return ExitCode::kFailed;
  }
  const std::string binder = platform::FullPath(args[1]);
  const std::string dwg = platform::FullPath(args[2]);
  if (!platform::FileExists(binder)) {
    platform::WriteLine("バインダーがありません: " + binder);
    return ExitCode::kFailed;
  }
  if (!DwgLink::Exists(dwg)) {
    platform::WriteLine("DWG がありません: " + dwg);
    return ExitCode::kFailed;
  }
  EnsureNotLocked(binder);
  Layouts names;
  auto option = std::find(args.begin(), args.end(), "--layouts");
  if (option != args.end() && option + 1 != args.end()) {
    std::vector<std::string> parts;
    const std::string& value = *(option + 1);
    for (std::size_t start = 0; start <= value.size();) {
      std::size_t bar = std::min(value.find('|', start), value.size());
      if (bar > start) parts.push_back(value.substr(start, bar - start));
      start = bar + 1;
    }
    names = std::move(parts);  // only separators: the header shows no names, every layout is printed
  }

  const std::string capture = ResolveCapture(args);
  auto work = shared::ScopedRemoval::Folder(NewWorkDir());
  const std::string staging = StagingDir(work.Path());
  platform::WriteLine("■ 追加: " + platform::FileNameOf(dwg) + LayoutsNote(names));
  std::optional<std::string> manifest = PrintForManifest(capture, dwg, names, staging);
  if (!manifest) return ExitCode::kNotCollected;
  const std::string mode = UsualPathMode(ReadBinderDocs(binder, FailedRead::Throws));
  platform::WriteLine("  保存パス管理: " + ModeLabel(mode));
  BuildResult result = BuildDocument(*manifest, work.Path(), binder, nullptr, mode);
  const std::string name = platform::StemOf(result.Dwg);
  // refused here, before the binder is touched
  const std::string ansiPath = Xdw::AnsiSafePath(FileNamedAs(result.Path, name));

  {
    Xdw::Document handle = OpenBinderForWrite(binder);
    const int position = Xdw::Info(handle.Get()).Documents + 1;
    Xdw::Check(Xdw::XDW_InsertDocumentToBinder(handle.Get(), position, ansiPath.c_str(), nullptr),
               "XDW_InsertDocumentToBinder");
    SetDocName(handle.Get(), position, name, "XDW_SetDocumentNameInBinderW");
    SaveBinder(handle.Get(), "XDW_SaveDocument");
    WritesDone();
    platform::WriteLine("  文書" + std::to_string(position) + " として追加しました（" +
                        std::to_string(result.Pages.size()) + " ページ）");
  }
  BuiltCache::DropAll(binder);
  Verify(binder);
  return ExitCode::kSuccess;
}

}  // namespace folioset::Program
