// "relink" (a document's pages point at another drawing file) and "pathmode"
// (how the documents' drawings are found again): both edit the pages' source
// tags member by member and print nothing again. Every tag is read and
// rewritten in memory on a read-only view first, so a refusal (a bad tag,
// nothing to change) leaves the binder and its backup alone.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "folioset/commands/common/commands.h"
#include "folioset/commands/common/edit_checks.h"
#include "folioset/core/cache/built_cache.h"
#include "folioset/core/exit_code.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/json/app_json.h"
#include "folioset/core/links/dwg_link.h"
#include "folioset/core/links/mode_label.h"
#include "folioset/core/operation_error.h"
#include "folioset/core/tags/binder_docs.h"
#include "folioset/core/tags/editable_tag.h"
#include "folioset/core/xdw/document.h"
#include "folioset/core/xdw/xdw.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "text/compare.h"
#include "text/json.h"
#include "text/one_line.h"
#include "text/whole_number.h"

namespace folioset::Program {

namespace {

// A page's tag as it is to be stored again.
struct TagWrite {
  // Binder-wide page number, taken from the range that starts at FirstGlobalPage.
  int Page;
  // The edited tag serialised by RelaxedJson, ready to store as is.
  std::string Bytes;
};

// Only ever called on the write handle, after every plan has been built, so it cannot meet a
// refusal halfway.
void WriteAll(Xdw::Handle handle, const std::vector<TagWrite>& writes) {
  for (const TagWrite& write : writes) WriteTagBytes(handle, write.Page, write.Bytes);
}

// The one save of each command here is its last write.
void SaveAsLastWrite(Xdw::Handle handle) {
  // Called once per command, after all tag writes, so WritesDone comes after the save.
  SaveBinder(handle, "XDW_SaveDocument");
  WritesDone();
}

// The page in the message is the binder-wide page; the refusal test expects p2 for the second page
// of document 1.
OperationError NotAnObject(int page) {
  return OperationError("p" + std::to_string(page) + " の出自属性 (KORVEX_SRC) が JSON のオブジェクトではありません。");
}

// A tag with no "dwg" member, or one that is JSON null, names no drawing; its page gets no write.
bool NamesDrawing(const text::JsonValue& tag) {
  const text::JsonValue* dwg = tag.Find("dwg");
  return dwg != nullptr && !dwg->IsNull();
}

// Relink passes an empty value when no UNC or relative form exists for the new drawing. The old
// member is then removed rather than left pointing at the former drawing's path.
void SetOrRemove(text::JsonValue& tag, std::string_view member, const std::optional<std::string>& value) {
  if (value)
    tag.Set(member, text::JsonValue::String(*value));
  else
    tag.Remove(member);
}

// relink: every page whose tag names a drawing names the new one; a tag that
// is not a JSON object stops the command.
std::vector<TagWrite> RelinkedTags(Xdw::Handle view, const BinderDoc& doc, const std::string& dwg,
                                   const std::optional<std::string>& unc, const std::optional<std::string>& rel) {
  std::vector<TagWrite> writes;
  for (int page = doc.FirstGlobalPage; page < doc.FirstGlobalPage + doc.Pages; ++page) {
    // A page whose tag comes back empty is passed over. A tag that reads as JSON null is not
    // skipped here, unlike in RemodedTags, so it reaches the object check and stops the command.
    std::optional<text::JsonValue> tag = EditableTag(view, page, TagPolicy::AsStored);
    if (!tag) continue;
    if (!tag->IsObject()) throw NotAnObject(page);
    if (!NamesDrawing(*tag)) continue;
    tag->Set("dwg", text::JsonValue::String(dwg));
    SetOrRemove(*tag, "dwgUnc", unc);
    SetOrRemove(*tag, "dwgRel", rel);
    writes.push_back({page, RelaxedJson(*tag)});
  }
  return writes;
}

// pathmode: the pages of one document that name a drawing get the mode (and
// the new relative path when there is one); unreadable tags are passed over.
std::vector<TagWrite> RemodedTags(Xdw::Handle view, const BinderDoc& doc, const std::string& mode,
                                  const std::optional<std::string>& rel) {
  std::vector<TagWrite> writes;
  for (int page = doc.FirstGlobalPage; page < doc.FirstGlobalPage + doc.Pages; ++page) {
    std::optional<text::JsonValue> tag = EditableTag(view, page, TagPolicy::AsStored);
    // Both a missing tag and a JSON null tag are passed over.
    if (!tag || tag->IsNull()) continue;
    if (!tag->IsObject()) throw NotAnObject(page);
    if (!NamesDrawing(*tag)) continue;
    tag->Set("pathMode", text::JsonValue::String(mode));
    // Without a new relative path, any stored "dwgRel" is kept as it is.
    if (rel) tag->Set("dwgRel", text::JsonValue::String(*rel));
    writes.push_back({page, RelaxedJson(*tag)});
  }
  return writes;
}

// What "pathmode" does to one document: its lines, printed once its pages are
// written, and the pages themselves.
struct DocChange {
  std::vector<std::string> Lines;
  std::vector<TagWrite> Writes;
};

// Only reads and plans. With "rel", a stored relative path that still finds the drawing under the
// binder is kept (rel stays empty). Otherwise a new relative path is computed, and when none can
// be made and none is stored, the mode falls back to "abs" with a note.
DocChange PlanPathMode(Xdw::Handle view, const std::string& binder, const BinderDoc& doc, const std::string& asked) {
  DocChange change;
  const std::string n = std::to_string(doc.Index);
  // Empty Dwg means the document is unmanaged: it gets a line but no writes. With "ABS 2 2",
  // nothing is changed and the command fails after printing it.
  if (doc.Dwg.empty()) {
    change.Lines.push_back("  文書" + n + " は管理外です（手動追加）。探し方の設定はありません。");
    return change;
  }
  std::string mode = asked;
  std::optional<std::string> rel;
  if (mode == "rel") {
    if (!doc.Rel.empty() && DwgLink::Exists(DwgLink::UnderBinder(binder, doc.Rel))) {
      change.Lines.push_back("  文書" + n + " 記録済みの相対パスをそのまま使います: " + text::OnOneLine(doc.Rel));
    } else {
      rel = DwgLink::ToRelative(binder, doc.Dwg);
      if (!rel && doc.Rel.empty()) {
        change.Lines.push_back("  文書" + n + " " + text::OnOneLine(platform::FileNameOf(doc.Dwg)) + " は" +
                               "バインダーと別のドライブにあり、相対パスの記録もありません。絶対パスにします。");
        mode = "abs";
      }
    }
  }
  change.Writes = RemodedTags(view, doc, mode, rel);
  // The lines are only collected here; PathMode prints them later.
  if (change.Writes.empty())
    change.Lines.push_back("  文書" + n + " に書き換えられるページがありませんでした。");
  else
    change.Lines.push_back("  文書" + n + " " + text::OnOneLine(platform::FileNameOf(doc.Dwg)) + " → " + ModeLabel(mode) + "（" +
                           std::to_string(change.Writes.size()) + " ページ）");
  return change;
}

}  // namespace

int Relink(const std::vector<std::string>& args) {
  // Fewer than four arguments, or a document number that is not an int32 whole number, both give
  // the usage text.
  std::optional<std::int32_t> number = args.size() < 4 ? std::nullopt : text::ParseWholeNumber(args[2]);
  if (!number) {
    platform::WriteLine("使い方: Folioset relink <binder.xbd> <文書番号> <新しい dwg>");
    return ExitCode::kFailed;
  }
  const std::string binder = platform::FullPath(args[1]);
  if (commands::ReportMissingBinder(binder)) return ExitCode::kFailed;
  // FullPath comes before the existence check, so the refusal prints the full path.
  const std::string dwg = platform::FullPath(args[3]);
  // The refusal test expects folders, device names and pipes to be turned away here, the pipe
  // without ever being opened.
  if (!DwgLink::Exists(dwg)) {
    platform::WriteLine("DWG がありません: " + dwg);
    return ExitCode::kFailed;
  }
  EnsureNotLocked(binder);
  const std::vector<BinderDoc> docs = ReadBinderDocs(binder, FailedRead::Throws);
  // Catches zero, negative numbers and numbers past the last document, using the document count
  // just read.
  if (*number < 1 || std::size_t(*number) > docs.size()) {
    platform::WriteLine(commands::DocNumberRange(int(docs.size())) + "。");
    return ExitCode::kFailed;
  }
  const BinderDoc& doc = docs[std::size_t(*number) - 1];
  const std::string n = std::to_string(*number);
  if (doc.Dwg.empty()) {
    platform::WriteLine("文書" + n + " は管理外です（DocuWorks で手動追加された文書）。繋ぎ直す出自がありません。");
    return ExitCode::kFailed;
  }
  std::vector<TagWrite> writes;
  {
    // The view's scope ends before the write-open. A tag that throws in RelinkedTags therefore
    // stops the command before the binder is opened for writing.
    Xdw::Document view = Xdw::Document::Open(binder, /*write=*/false);
    writes = RelinkedTags(view.Get(), doc, dwg, DwgLink::ToUnc(dwg), DwgLink::ToRelative(binder, dwg));
  }
  // Pages exist but none names a drawing: refused before any write.
  if (writes.empty()) {
    platform::WriteLine("文書" + n + " に繋ぎ直せるページがありませんでした。");
    return ExitCode::kFailed;
  }

  {
    Xdw::Document handle = OpenBinderForWrite(binder);
    WriteAll(handle.Get(), writes);
    SaveAsLastWrite(handle.Get());
  }
  platform::WriteLine("■ 文書" + n + " の図面を繋ぎ直しました（" + std::to_string(writes.size()) + " ページ）");
  platform::WriteLine("  旧: " + text::OnOneLine(doc.Dwg));
  platform::WriteLine("  新: " + dwg);
  platform::WriteLine("  ページ・注釈・頁番号・文書名・並び順は変えていません。");
  platform::WriteLine("  状態が「変更」と出た場合は、中身が印刷したときと違う図面です（更新すれば追いつきます）。");
  return ExitCode::kSuccess;
}

int PathMode(const std::vector<std::string>& args) {
  if (args.size() < 4) {
    platform::WriteLine("使い方: Folioset pathmode <binder.xbd> <abs|rel|same> <文書番号...>");
    platform::WriteLine("  abs =絶対パス優先（従来） / rel =バインダーからの相対 / same =バインダーと同一フォルダ");
    return ExitCode::kFailed;
  }
  const std::string binder = platform::FullPath(args[1]);
  if (commands::ReportMissingBinder(binder)) return ExitCode::kFailed;
  // The mode is lower-cased, so "ABS" is accepted as "abs".
  const std::string mode = text::ToLowerOrdinal(args[2]);
  if (mode != "abs" && mode != "rel" && mode != "same") {
    platform::WriteLine("探し方は abs / rel / same のいずれかで指定してください: " + args[2]);
    return ExitCode::kFailed;
  }
  EnsureNotLocked(binder);
  const std::vector<BinderDoc> docs = ReadBinderDocs(binder, FailedRead::Throws);
  std::vector<int> numbers;
  for (std::size_t i = 3; i < args.size(); ++i) {
    // Arguments starting with "--" are skipped. "rel --keep-backup" therefore has no numbers and
    // gets the "at least one" refusal.
    if (args[i].starts_with("--")) continue;
    std::optional<std::int32_t> number = text::ParseWholeNumber(args[i]);
    // The message repeats the argument as typed, e.g. ": 4".
    if (!number || *number < 1 || std::size_t(*number) > docs.size()) {
      platform::WriteLine(commands::DocNumberRange(int(docs.size())) + ": " + args[i]);
      return ExitCode::kFailed;
    }
    // Repeats are dropped and first-seen order kept, so "2 2" plans document 2 once.
    if (std::find(numbers.begin(), numbers.end(), *number) == numbers.end()) numbers.push_back(*number);
  }
  if (numbers.empty()) {
    platform::WriteLine("文書番号を 1 つ以上指定してください。");
    return ExitCode::kFailed;
  }
  std::vector<DocChange> changes;
  {
    Xdw::Document view = Xdw::Document::Open(binder, /*write=*/false);
    for (int number : numbers) changes.push_back(PlanPathMode(view.Get(), binder, docs[std::size_t(number) - 1], mode));
  }
  const auto changed = std::count_if(changes.begin(), changes.end(), [](const DocChange& c) { return !c.Writes.empty(); });
  // Nothing writable: every collected line is printed and the command fails without opening the
  // binder for writing.
  if (changed == 0) {
    for (const DocChange& change : changes)
      for (const std::string& line : change.Lines) platform::WriteLine(line);
    platform::WriteLine("変更した文書はありません。");
    return ExitCode::kFailed;
  }

  {
    Xdw::Document handle = OpenBinderForWrite(binder);
    // Each document's lines are printed after its writes and before the single save.
    for (const DocChange& change : changes) {
      WriteAll(handle.Get(), change.Writes);
      for (const std::string& line : change.Lines) platform::WriteLine(line);
    }
    SaveAsLastWrite(handle.Get());
  }
  BuiltCache::DropAll(binder);
  platform::WriteLine("■ " + std::to_string(changed) + " 文書の保存パス管理を変えました（図面ファイルは動かしていません）");
  return ExitCode::kSuccess;
}

}  // namespace folioset::Program
