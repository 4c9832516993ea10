// "rotate": one document of a binder set to an absolute angle. The turning and
// the annotation work happen on copies in a work folder; the binder is opened
// for writing only to put the turned copy in place.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "folioset/commands/common/commands.h"
#include "folioset/commands/common/page_geometry.h"
#include "folioset/commands/common/edit_checks.h"
#include "folioset/commands/common/pgn_annotations.h"
#include "folioset/commands/common/replace_document.h"
#include "folioset/core/build/create_binder.h"
#include "folioset/core/exit_code.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/json/app_json.h"
#include "folioset/core/operation_error.h"
#include "folioset/core/tags/attribute_names.h"
#include "folioset/core/tags/binder_docs.h"
#include "folioset/core/tags/editable_tag.h"
#include "folioset/core/work_dir.h"
#include "folioset/core/xdw/attributes.h"
#include "folioset/core/xdw/copy_out.h"
#include "folioset/core/xdw/document.h"
#include "folioset/core/xdw/xdw.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "shared/scoped_removal.h"
#include "text/json.h"
#include "text/one_line.h"
#include "text/whole_number.h"

namespace folioset::Program {
namespace {

using commands::Corner;

// This is the option value handed to XDW_SucceedAttributeW when the old copy's attributes and
// annotations are carried onto the turned copy.
constexpr int kCarryEveryPage = 4;

// An annotation as read from the unturned page. PageNumber records whether it bears the
// page-number mark, which selects scaling instead of turning.
struct Box {
  Xdw::AnnInfo Info;
  bool PageNumber = false;
};

// Size and annotations of one page before turning, in annotation order; the carry step pairs
// Boxes[k-1] with the k-th annotation found after carrying.
struct PageSnapshot {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::vector<Box> Boxes;
};

// Clockwise turn from the recorded angle to the wanted one, 0 .. 359; in 64
// bits, since a recorded angle may be any 32-bit number.
int Delta(std::int32_t wanted, std::int32_t recorded) {
  // Example: wanted 90 and recorded 270 give -180, then (-180 + 360) % 360 = 180. Wanted 270 with
  // recorded INT32_MIN would overflow a 32-bit subtraction.
  std::int64_t difference = std::int64_t{wanted} - recorded;
  // Adding 360 before the second modulo turns C++'s negative remainders into 0..359.
  return static_cast<int>((difference % 360 + 360) % 360);
}

std::string Page(int page) { return "(p" + std::to_string(page) + ")"; }

// The top-level annotations of a page; a note that cannot be read stops the
// command, since a turned page would lose it.
std::vector<Xdw::AnnInfo> Annotations(Xdw::Handle handle, int page, int count) {
  std::vector<Xdw::AnnInfo> found;
  // Annotations are indexed from 1, and a null parent asks for the top-level ones only.
  for (int index = 1; index <= count; ++index) {
    Xdw::AnnInfo info;
    Xdw::Check(Xdw::XDW_GetAnnotationInformation(handle, page, nullptr, index, &info, nullptr),
               "XDW_GetAnnotationInformation" + Page(page));
    found.push_back(info);
  }
  return found;
}

Xdw::PageInfo PageInformation(Xdw::Handle handle, int page) {
  Xdw::PageInfo info;
  Xdw::Check(Xdw::XDW_GetPageInformation(handle, page, &info), "XDW_GetPageInformation" + Page(page));
  return info;
}

// Handles are collected first and removed by handle, so each removal does not disturb the indices
// of the others.
void RemoveAll(Xdw::Handle handle, const std::vector<Xdw::AnnInfo>& annotations) {
  for (const Xdw::AnnInfo& a : annotations)
    Xdw::Check(Xdw::XDW_RemoveAnnotation(handle, a.Handle, nullptr), "XDW_RemoveAnnotation");
}

// The unturned copy is opened read-only, and each page's size is recorded together with every
// annotation and its page-number mark.
std::vector<PageSnapshot> Snapshot(const std::string& path, int pages) {
  Xdw::Document document = Xdw::Document::Open(path, /*write=*/false);
  std::vector<PageSnapshot> snapshot;
  for (int i = 1; i <= pages; ++i) {
    Xdw::PageInfo info = PageInformation(document.Get(), i);
    PageSnapshot page{info.Width, info.Height, {}};
    for (const Xdw::AnnInfo& a : Annotations(document.Get(), i, info.Annotations))
      page.Boxes.push_back({a, commands::HasPgnMark(a.Handle, "XDW_GetAnnotationUserAttribute" + Page(i))});
    snapshot.push_back(std::move(page));
  }
  return snapshot;
}

// Pages whose delta is 0 are left as they are. A page to be turned loses its annotations first,
// since they are put back later from the unturned copy. The whole document is saved once, at the
// end.
void TurnPages(const std::string& path, const std::vector<int>& deltas) {
  Xdw::Document document = Xdw::Document::Open(path, /*write=*/true);
  for (int i = 1; i <= static_cast<int>(deltas.size()); ++i) {
    int delta = deltas[static_cast<std::size_t>(i - 1)];
    if (delta == 0) continue;
    Xdw::PageInfo info = PageInformation(document.Get(), i);
    RemoveAll(document.Get(), Annotations(document.Get(), i, info.Annotations));
    Xdw::Check(Xdw::XDW_RotatePage(document.Get(), i, delta, nullptr), "XDW_RotatePage" + Page(i));
  }
  Xdw::Check(Xdw::XDW_SaveDocument(document.Get(), nullptr), "XDW_SaveDocument(回転)");
}

// Where annotation `a`, once box `box` on the unturned page, goes on the
// turned page; nothing when a page-number note has no finite scale.
std::optional<Corner> TurnedPlace(const Box& box, const PageSnapshot& before, const Xdw::PageInfo& after,
                                  const Xdw::AnnInfo& a, int delta) {
  const Xdw::AnnInfo& b = box.Info;
  std::optional<Corner> at;
  // Page-number notes keep their relative spot by scaling to the new page size; other notes turn
  // with the page by delta.
  if (box.PageNumber) {
    at = commands::ScaledCorner(b.X, b.Y, before.Width, before.Height, after.Width, after.Height);
  } else {
    at = commands::TurnedCorner(b.X, b.Y, b.Width, b.Height, before.Width, before.Height, delta);
  }
  if (!at) return std::nullopt;
  // The bound for each axis is the turned page's size less the carried annotation's own size,
  // computed in 64 bits.
  return Corner{commands::ClampToPage(at->X, std::int64_t{after.Width} - a.Width),
                commands::ClampToPage(at->Y, std::int64_t{after.Height} - a.Height)};
}

// The annotations are cleared from every page of the turned copy. Then the old copy's attributes
// and annotations are carried over, and the annotations on turned pages are repositioned using the
// snapshot.
void CarryAnnotationsOntoTurnedPages(const std::string& oldPath, const std::string& newPath,
                                     const std::vector<int>& deltas, const std::vector<PageSnapshot>& snapshot) {
  Xdw::Document document = Xdw::Document::Open(newPath, /*write=*/true);
  Xdw::Handle h = document.Get();
  std::int32_t pages = Xdw::Info(h).Pages;
  // All pages are cleared, unturned ones included, so that carrying does not duplicate annotations
  // the copy already holds.
  for (int p = 1; p <= pages; ++p) RemoveAll(h, Annotations(h, p, PageInformation(h, p).Annotations));
  Xdw::Check(Xdw::XDW_SucceedAttributeW(h, Xdw::Wide(oldPath).c_str(), 0, kCarryEveryPage, nullptr),
             "XDW_SucceedAttributeW");
  std::int64_t moved = 0;
  for (int i = 1; i <= static_cast<int>(deltas.size()); ++i) {
    int delta = deltas[static_cast<std::size_t>(i - 1)];
    // Annotations on unturned pages stay where the carry put them.
    if (delta == 0) continue;
    const PageSnapshot& before = snapshot[static_cast<std::size_t>(i - 1)];
    Xdw::PageInfo after = PageInformation(h, i);
    // Snapshot boxes are paired with annotations by index, which only holds when the counts match;
    // otherwise the page is left unmoved with a warning.
    if (after.Annotations != static_cast<std::int32_t>(before.Boxes.size())) {
      platform::WriteLine("  警告: p" + std::to_string(i) + " の注釈数が引き継ぎ前後で一致しません" + "（" +
                          std::to_string(before.Boxes.size()) + "→" + std::to_string(after.Annotations) +
                          "）。位置変換をスキップします。");
      continue;
    }
    for (int k = 1; k <= after.Annotations; ++k) {
      Xdw::AnnInfo a;
      Xdw::Check(Xdw::XDW_GetAnnotationInformation(h, i, nullptr, k, &a, nullptr),
                 "XDW_GetAnnotationInformation" + Page(i));
      std::optional<Corner> at = TurnedPlace(before.Boxes[static_cast<std::size_t>(k - 1)], before, after, a, delta);
      // A page-number note whose scale is not finite stays where the carry put it.
      if (!at) continue;
      Xdw::Check(Xdw::XDW_SetAnnotationPosition(h, a.Handle, static_cast<int>(at->X), static_cast<int>(at->Y),
                                                nullptr),
                 "XDW_SetAnnotationPosition" + Page(i));
      ++moved;
    }
  }
  Xdw::Check(Xdw::XDW_SaveDocument(h, nullptr), "XDW_SaveDocument(注釈)");
  if (moved > 0) platform::WriteLine("  注釈 " + std::to_string(moved) + " 件の位置を回転後の座標に変換");
}

// Every page's tag gets "rotate" set to the wanted angle, unturned pages included, and the other
// members are kept. The document is saved once.
void RecordAngle(const std::string& path, int pages, std::int32_t deg) {
  Xdw::Document document = Xdw::Document::Open(path, /*write=*/true);
  for (int p = 1; p <= pages; ++p) {
    text::JsonValue tag = *EditableTag(document.Get(), p, TagPolicy::ObjectOrEmpty);
    tag.Set("rotate", text::JsonValue::Int(deg));
    WriteTagBytes(document.Get(), p, RelaxedJson(tag));
  }
  Xdw::Check(Xdw::XDW_SaveDocument(document.Get(), nullptr), "XDW_SaveDocument(属性)");
}

// A document put back without its name would be named after the work file.
std::string ReadableName(Xdw::Handle binder, int n) {
  // An empty name is refused, because putting a document back without one would name it after the
  // work file.
  std::string name = Xdw::GetDocName(binder, n, FailedRead::Throws);
  if (name.empty()) throw OperationError("文書" + std::to_string(n) + " の名前を読み取れません。バインダーは変更していません。");
  return name;
}

}  // namespace

// Rotate validates the arguments and locates the document. It returns without writing when no page
// needs turning. Otherwise it turns and annotates a work copy and puts that copy back into the
// binder under the original name.
int Rotate(const std::vector<std::string>& args) {
  std::optional<std::int32_t> n = args.size() >= 4 ? text::ParseWholeNumber(args[2]) : std::nullopt;
  std::optional<std::int32_t> deg = args.size() >= 4 ? text::ParseWholeNumber(args[3]) : std::nullopt;
  // Only the four exact angles are accepted; a value such as 45 or 360 gets the usage line.
  if (!n || !deg || (*deg != 0 && *deg != 90 && *deg != 180 && *deg != 270)) {
    platform::WriteLine("使い方: Folioset rotate <binder.xbd> <文書番号> <0|90|180|270>");
    return ExitCode::kFailed;
  }
  std::string binder = platform::FullPath(args[1]);
  if (commands::ReportMissingBinder(binder)) return ExitCode::kFailed;
  EnsureNotLocked(binder);
  std::vector<BinderDoc> docs = ReadBinderDocs(binder, FailedRead::Throws);
  const BinderDoc* doc = nullptr;
  // The first document whose Index matches is taken.
  for (const BinderDoc& d : docs)
    if (d.Index == *n && !doc) doc = &d;
  if (!doc) {
    platform::WriteLine("文書" + std::to_string(*n) + " が見つかりません（1〜" + std::to_string(docs.size()) + "）。");
    return ExitCode::kFailed;
  }
  std::vector<int> deltas;
  int turned = 0;
  // There is one delta per page. For example, if every page records 90 and 90 is wanted, turned
  // stays 0 and the binder is never opened for writing.
  for (std::int32_t recorded : doc->Rotates) {
    deltas.push_back(Delta(*deg, recorded));
    if (deltas.back() != 0) ++turned;
  }
  if (turned == 0) {
    platform::WriteLine("■ 文書" + std::to_string(*n) + " は既に " + std::to_string(*deg) + "° です。");
    return ExitCode::kSuccess;
  }

  {
    // The name is checked on a read-only handle before any work is done, and the scope closes that
    // handle.
    Xdw::Document reading = Xdw::Document::Open(binder, /*write=*/false);
    ReadableName(reading.Get(), *n);
  }
  // The work folder is removed when work goes out of scope, including when an error is thrown.
  auto work = shared::ScopedRemoval::Folder(NewWorkDir());
  const std::string oldPath = platform::CombinePath(work.Path(), "rotate_old.xdw");
  const std::string newPath = platform::CombinePath(work.Path(), "rotate_new.xdw");
  // oldPath stays unturned and serves as the source for both the snapshot and the annotation
  // carry.
  Xdw::CopyDocumentOut(binder, *n, oldPath);
  std::vector<PageSnapshot> snapshot = Snapshot(oldPath, doc->Pages);
  bool hadAnnotations = false;
  // The carry step runs only when some page had at least one annotation.
  for (const PageSnapshot& page : snapshot) hadAnnotations = hadAnnotations || !page.Boxes.empty();

  platform::CopyFileNoOverwrite(oldPath, newPath);
  TurnPages(newPath, deltas);
  if (hadAnnotations) CarryAnnotationsOntoTurnedPages(oldPath, newPath, deltas, snapshot);
  RecordAngle(newPath, doc->Pages, *deg);
  Xdw::AnsiSafePath(newPath);  // refused here, before the binder is written

  // The name is read again on the write handle and passed as the replacement's name.
  Xdw::Document handle(OpenBinderForWrite(binder));
  std::string name = ReadableName(handle.Get(), *n);
  commands::ReplaceDocumentAndSave(handle.Get(), *n, {{newPath, name}}, "", "XDW_SaveDocument(バインダー)");
  WritesDone();
  // The handle is closed only after WritesDone is called.
  handle.Close();

  platform::WriteLine("■ 文書" + std::to_string(*n) + " (" + text::OnOneLine(platform::FileNameOf(doc->Dwg)) + ") の回転を " +
                      std::to_string(*deg) + "° に設定しました" + "（" + std::to_string(turned) + " ページを回転）");
  return ExitCode::kSuccess;
}

}  // namespace folioset::Program
