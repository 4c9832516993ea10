// "status": where a binder and each of its documents stand, as a short report
// or one line of JSON. Reads only; runs beside a command that holds the binder.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "folioset/commands/common/commands.h"
#include "folioset/core/build/try_sha256.h"
#include "folioset/core/exit_code.h"
#include "folioset/core/guard/binder_guard.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/json/app_json.h"
#include "folioset/core/links/dwg_link.h"
#include "folioset/core/operation_error.h"
#include "folioset/core/tags/attribute_names.h"
#include "folioset/core/tags/binder_docs.h"
#include "folioset/core/tags/binder_shape.h"
#include "folioset/core/xdw/document.h"
#include "folioset/core/xdw/attributes.h"
#include "folioset/core/xdw/xdw.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "text/compare.h"
#include "text/datetime.h"
#include "text/json.h"
#include "text/one_line.h"

namespace folioset::Program {

namespace {

struct BinderReading {
  text::JsonValue PageNum;  // null when none is stored or it cannot be read
  bool PgnStale = false;
  std::vector<std::string> Names;  // by document position, from 0
};

// The stored page-number settings as one JSON value; none when absent or unreadable.
std::optional<text::JsonValue> ReadPgnCfg(Xdw::Handle binder) {
  Xdw::AttributeRead read = Xdw::ReadDocumentAttribute(binder, kPgnCfgName);
  if (!read.Present()) return std::nullopt;
  text::JsonValue settings = text::ParseJson(read.Bytes);
  if (!settings.IsObject()) throw text::JsonError("頁番号の設定 (KORVEX_PGN_CFG) が JSON オブジェクトではありません。", 0, 0);
  return settings;
}

BinderReading ReadBinderAttributes(const std::string& binder, std::size_t documents) {
  BinderReading reading;
  Xdw::Document handle = Xdw::Document::Open(binder, /*write=*/false);
  if (std::optional<text::JsonValue> settings = ReadPgnCfg(handle.Get())) {
    const text::JsonValue* shape = settings->Find("shape");
    reading.PgnStale =
        shape && shape->IsString() && shape->AsString() != BinderShape(handle.Get(), FailedRead::ReadsAsNone);
    reading.PageNum = std::move(*settings);
  }
  for (std::size_t i = 1; i <= documents; ++i) reading.Names.push_back(Xdw::GetDocName(handle.Get(), int(i), FailedRead::ReadsAsNone));
  return reading;
}

std::string StateOf(const BinderDoc& doc, bool exists, const std::optional<std::string>& digest) {
  if (doc.Dwg.empty()) return "手動";
  if (doc.HasForeignPages) return "手動頁あり";
  if (!exists) return "欠落";
  if (!digest) return "使用中";
  if (text::EqualsIgnoreCase(*digest, doc.Hash)) return "同一";
  return "変更";
}

StatusDocJson DocStatus(const std::string& binder, const BinderDoc& doc, const std::string& name) {
  const bool hasDwg = !doc.Dwg.empty();
  const bool exists = hasDwg && DwgLink::Exists(doc.Dwg);
  // Digested before the state is chosen, so every existing drawing costs one pass.
  const std::optional<std::string> digest = exists ? TrySha256(doc.Dwg) : std::nullopt;

  StatusDocJson out;
  out.Index = doc.Index;
  out.Dwg = doc.Dwg;
  out.Pages = doc.Pages;
  out.State = StateOf(doc, exists, digest);
  out.Name = name;
  out.FirstPage = doc.FirstGlobalPage;
  out.Layouts = doc.Layouts;
  out.Rotate = doc.Rotates.empty() ? 0 : doc.Rotates.front();
  out.PathMode = doc.PathMode;
  if (!doc.Rel.empty()) {
    out.DwgRel = doc.Rel;
  } else if (hasDwg) {
    out.DwgRel = DwgLink::ToRelative(binder, doc.Dwg).value_or("");
  }
  out.CanRel = !out.DwgRel.empty();
  out.InBinderFolder = hasDwg && DwgLink::Exists(DwgLink::UnderBinder(binder, platform::FileNameOf(doc.Dwg)));
  return out;
}

// What the run that left a marker nobody holds did; none without such a marker.
std::optional<RunProgress> LeftRun(const GuardView& guard) {
  if (guard.State() != MarkerState::Stale) return std::nullopt;
  return guard.Progress();
}

std::string LeftRunNote(RunProgress progress) {
  switch (progress) {
    case RunProgress::NotWritten:
      return "  ※ 前回の処理は書き込む前に止まりました（バインダーは変わっていません）";
    case RunProgress::WritesDone:
      return "  ※ 前回の処理は書き込みを終えたあとで止まりました（バインダーは更新済みです）";
    case RunProgress::Writing:
      break;
  }
  return "  ※ 前回の更新が完了していません（restore で戻せます）";
}

void PrintReport(const StatusJson& status, std::optional<RunProgress> leftRun,
                 const std::vector<std::string>& leftovers) {
  const SideFiles sides(status.Binder);
  std::string head = "■ " + platform::FileNameOf(status.Binder) + "  内部文書 " + std::to_string(status.Docs.size()) + " 件";
  if (status.Locked) head += "  ※開かれています";
  platform::WriteLine(head);
  for (const StatusDocJson& doc : status.Docs) {
    std::string line = "  [" + doc.State + "] " + text::OnOneLine(platform::FileNameOf(doc.Dwg)) + "  文書" +
                       std::to_string(doc.Index) + " / " + std::to_string(doc.Pages) + "ページ";
    if (doc.Rotate != 0) line += "  回転=" + std::to_string(doc.Rotate) + "°";
    platform::WriteLine(line);
  }
  if (leftRun) platform::WriteLine(LeftRunNote(*leftRun));
  if (status.HasBackup) platform::WriteLine("  更新前の控え: " + status.BackupAt);
  // Only what an earlier version left is never touched; the guard's own copies
  // on their way are replaced or cleared by the next command that uses them.
  for (const std::string& leftover : leftovers)
    platform::WriteLine(std::string("  ※ 記録にない控えのファイルがあります（") +
                        (leftover == sides.Previous ? "そのまま残しています"
                                                    : "次にこのバインダーを変える処理が消すか置き換えることがあります") +
                        "）: " + platform::FileNameOf(leftover));
}

}  // namespace

int Status(const std::vector<std::string>& args) {
  StatusJson status;
  status.Binder = platform::FullPath(args.size() > 1 ? args[1] : std::string());
  const std::string& binder = status.Binder;
  if (!platform::FileExists(binder)) {
    platform::WriteLine("バインダーがありません: " + binder);
    return ExitCode::kFailed;
  }
  EnsureBinder(binder);

  // The marker comes first: while a command holds it, an exclusive probe of
  // the binder could make that command's own open fail, so none is made.
  const GuardView guard(binder);
  status.Running = guard.State() == MarkerState::Held;
  if (!status.Running) {
    try {
      EnsureNotLockedNow(binder);
    } catch (const OperationError&) {
      status.Locked = true;
    }
  }

  std::vector<BinderDoc> docs;
  try {
    docs = ReadBinderDocs(binder, FailedRead::ReadsAsNone);
  } catch (const OperationError&) {
    if (!status.Locked) throw;
    platform::WriteLine("「" + platform::FileNameOf(binder) + "」を閉じてください（DocuWorks などで開かれています）。");
    return ExitCode::kFailed;
  }

  BinderReading reading = ReadBinderAttributes(binder, docs.size());
  status.PageNum = std::move(reading.PageNum);
  status.PgnStale = reading.PgnStale;
  for (const BinderDoc& doc : docs) {
    const std::size_t at = static_cast<std::size_t>(doc.Index) - 1;
    status.Docs.push_back(DocStatus(binder, doc, at < reading.Names.size() ? reading.Names[at] : ""));
  }

  if (GuardView::BackupStamp backup = guard.BackupTime(); backup.Exists) {
    status.HasBackup = true;
    status.BackupAt = text::MinuteText(backup.LocalTime);
  }
  const std::optional<RunProgress> leftRun = LeftRun(guard);
  // Only a run that may have left the binder half-written is an unfinished update.
  status.Interrupted = leftRun == RunProgress::Writing;
  if (status.Running) status.RunningBy = guard.Owner();

  if (std::find(args.begin(), args.end(), "--json") != args.end()) {
    platform::WriteLine(Json(status));
  } else {
    PrintReport(status, leftRun, guard.Leftovers());
  }
  return ExitCode::kSuccess;
}

}  // namespace folioset::Program
