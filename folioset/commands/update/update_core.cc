/*
 * Carries out "update" on a binder: it parses the flags, reads the documents, splits any mixed
 * document first and remaps the --doc targets to the new numbering. It then classifies each
 * document and rebuilds the chosen ones one at a time. For each, it reuses a cached build or
 * prints the drawing, refuses when pages or annotations would be lost, carries annotations over
 * from the old document and replaces it in the binder. UpdateRun gathers the refused and skipped
 * document numbers in per-reason lists, which Summary turns into report lines and the exit code.
 */
#include <algorithm>
#include <cstdint>
#include <optional>

#include "folioset/commands/update/carry_annotations.h"
#include "text/joined.h"
#include "folioset/commands/update/split_mixed.h"
#include "folioset/commands/common/print_request.h"
#include "folioset/commands/common/replace_document.h"
#include "folioset/commands/update/update.h"
#include "folioset/core/build/build_document.h"
#include "folioset/core/build/capture.h"
#include "folioset/core/build/capture_manifest.h"
#include "folioset/core/build/print_drawing.h"
#include "folioset/core/build/create_binder.h"
#include "folioset/core/build/verify.h"
#include "folioset/core/cache/built_cache.h"
#include "folioset/core/exit_code.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/links/dwg_link.h"
#include "folioset/core/shared_helpers.h"
#include "folioset/core/work_dir.h"
#include "folioset/core/xdw/copy_out.h"
#include "folioset/core/xdw/document.h"
#include "folioset/core/xdw/xdw.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "text/compare.h"
#include "text/json.h"
#include "text/one_line.h"
#include "text/white_space.h"
#include "text/whole_number.h"

namespace folioset::Program {
namespace {

using BuiltCache::IntMap;

constexpr int kSheetgrabFailed = 1;  // Sheetgrab's exit code for a run that stopped before printing

// Filled by UpdateCore from the arguments; Targets holds 1-based document numbers without
// duplicates, in the order typed.
struct Options {
  std::string CaptureProgram;
  std::string Staging;
  bool Force = false;
  bool AllowShrink = false;
  std::vector<std::int32_t> Targets;  // empty without "--doc"
};

// A document "update" rebuilds, with what the cache and the build are keyed by.
struct Rebuild {
  BinderDoc Doc;
  std::string Digest;  // of the drawing at classification
  // Recorded layouts of the document; empty means the print asks for every layout.
  std::vector<std::string> Selection;
  IntMap Rotations;
};

// How a document's print ended: built, refused on its own (the run goes on),
// or not collected (the run ends with 2).
enum class PrintEnd { kBuilt, kRefused, kNotCollected };

// Reused builds come from the cache and have no ManifestDigest, so KeepBuilt never stores them
// again.
struct Built {
  BuildResult Result;
  bool Reused = false;
  std::optional<std::string> ManifestDigest;  // what the print says it was made from
};

// For example, {2, 5} gives "文書2, 文書5".
std::string DocList(const std::vector<std::int32_t>& numbers) {
  std::vector<std::string> parts;
  for (std::int32_t n : numbers) parts.push_back(std::to_string(n));
  return "文書" + text::Joined(parts, ", 文書");
}

// Linear search keeps the first-seen order and drops repeats.
void AddOnce(std::vector<std::int32_t>& list, std::int32_t n) {
  if (std::find(list.begin(), list.end(), n) == list.end()) list.push_back(n);
}

bool Contains(const std::vector<std::int32_t>& list, std::int32_t n) {
  return std::find(list.begin(), list.end(), n) != list.end();
}

// The selected layouts, in selection order, that no built page carries.
std::vector<std::string> MissingLayouts(const std::vector<std::string>& selection, const BuildResult& build) {
  std::vector<std::string> missing;
  for (const std::string& layout : selection) {
    // A layout counts as carried when any built page names it, ignoring case.
    bool carried = std::any_of(build.Pages.begin(), build.Pages.end(),
                               [&](const StagedPage& p) { return text::EqualsIgnoreCase(p.Layout, layout); });
    if (!carried) missing.push_back(layout);
  }
  return missing;
}

// "<page> ページ目" for each page whose layout has no name: no print asks for
// its sheet, so it never comes back.
std::vector<std::string> UnnamedPages(const BinderDoc& doc) {
  std::vector<std::string> pages;
  // Layouts runs parallel to the pages; k + 1 turns the index into a 1-based page number.
  for (std::size_t k = 0; k < doc.Layouts.size(); ++k)
    if (doc.Layouts[k].empty()) pages.push_back(std::to_string(k + 1) + " ページ目");
  return pages;
}

// Matches "--doc=" ignoring ASCII case, so "--DOC=3" is also caught and refused.
bool StartsWithDocEquals(const std::string& arg) {
  static constexpr std::string_view kPrefix = "--doc=";
  if (arg.size() < kPrefix.size()) return false;
  for (std::size_t i = 0; i < kPrefix.size(); ++i) {
    char c = arg[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kPrefix[i]) return false;
  }
  return true;
}

// The search starts at index 2, past the command and the binder path; min keeps the start valid
// when args is shorter.
bool HasArg(const std::vector<std::string>& args, const std::string& flag) {
  return std::find(args.begin() + std::min<std::size_t>(2, args.size()), args.end(), flag) != args.end();
}

// A document number as typed: 1 or more, within 32 bits (never wrapped).
std::optional<std::int32_t> DocNumber(std::string_view part) {
  std::optional<std::int32_t> number = text::ParseWholeNumber(part);
  // Zero and failed parses are refused alike.
  if (!number || *number < 1) return std::nullopt;
  return number;
}

// The "--doc" list, or the message that refuses it.
std::optional<std::string> ReadTargets(const std::vector<std::string>& args, std::vector<std::int32_t>& targets) {
  // Only the first "--doc" counts; with no value after it, the empty string ends in the refusal
  // below.
  auto at = std::find(args.begin() + std::min<std::size_t>(2, args.size()), args.end(), "--doc");
  if (at == args.end()) return std::nullopt;
  std::string value = at + 1 == args.end() ? "" : *(at + 1);
  std::size_t start = 0;
  // Using <= lets the part after the last comma be read, and empty parts from ",," or a trailing
  // comma are skipped. For example, "1, 3,,3" gives {1, 3}.
  while (start <= value.size()) {
    std::size_t comma = value.find(',', start);
    if (comma == std::string::npos) comma = value.size();
    std::string part(text::TrimWhiteSpace(std::string_view(value).substr(start, comma - start)));
    start = comma + 1;
    if (part.empty()) continue;
    std::optional<std::int32_t> number = DocNumber(part);
    // The first bad part stops the parse; numbers already added do not matter, because the caller
    // fails.
    if (!number) return "--doc には 1 以上の文書番号を指定してください: " + part;
    AddOnce(targets, *number);
  }
  // A value made only of commas or blanks.
  if (targets.empty()) return std::string("--doc には 1 以上の文書番号を指定してください。");
  return std::nullopt;
}

std::string MissingTarget(std::int32_t target, std::size_t documents) {
  return "文書" + std::to_string(target) + " がありません（内部文書 " + std::to_string(documents) + " 件）。";
}

// Splits every mixed document and maps the targets to the new numbering;
// a message when the targets are gone.
std::optional<std::string> SplitMixed(const std::string& binder, const std::string& workDir,
                                      std::vector<BinderDoc>& docs, std::vector<std::int32_t>& targets) {
  // Each target's drawing and global page span, saved before the split renumbers documents.
  struct Range {
    std::string Dwg;
    std::int32_t First = 0;
    std::int32_t Pages = 0;
  };
  std::vector<Range> remembered;
  for (std::int32_t t : targets) {
    // t - 1 is in range because Run checked every target against docs.size() before calling this.
    const BinderDoc& d = docs[t - 1];
    remembered.push_back({d.Dwg, d.FirstGlobalPage, d.Pages});
  }
  std::string folder = platform::CombinePath(workDir, "split");
  platform::CreateDirectories(folder);
  // From the back, so that the numbers still to be split stay valid.
  for (auto it = docs.rbegin(); it != docs.rend(); ++it) {
    // A document whose pages form a single run is left unchanged by the split.
    if (it->HasForeignPages) SplitMixedDocument(binder, *it, folder);
  }
  // Numbering may have changed, so the list is read again, and a failed read aborts.
  docs = ReadBinderDocs(binder, FailedRead::Throws);
  platform::WriteLine("  分割後の内部文書 " + std::to_string(docs.size()) + " 件");
  platform::WriteLine("");
  // Cached builds are keyed by document number, which the split may have shifted.
  BuiltCache::DropAll(binder);
  if (targets.empty()) return std::nullopt;

  std::vector<std::int32_t> renumbered;
  // A new document stands for an old target when it has the same drawing and starts inside the old
  // span. For example, target pages 5–8 of plan.dwg, split at 5, 7 and 8, match the plan runs at 5
  // and 8, but not the hand run at 7, whose Dwg is empty.
  for (const Range& r : remembered) {
    for (const BinderDoc& d : docs) {
      if (text::EqualsIgnoreCase(d.Dwg, r.Dwg) && d.FirstGlobalPage >= r.First &&
          d.FirstGlobalPage < r.First + r.Pages) {
        AddOnce(renumbered, d.Index);
      }
    }
  }
  // No document of the remembered drawings is left in the remembered spans.
  if (renumbered.empty()) return std::string("文書の構成が変わりました。「状態を確認」を押してからやり直してください。");
  // renumbered follows the order of the remembered targets, so the same numbers in another order
  // also count as a change.
  if (renumbered != targets) {
    platform::WriteLine("  対象の文書番号が " + DocList(targets) + " → " + DocList(renumbered) + " に変わりました。");
    platform::WriteLine("");
  }
  targets = renumbered;
  return std::nullopt;
}

class UpdateRun {
 public:
  UpdateRun(const std::string& binder, const std::string& workDir, Options options)
      : binder_(binder), work_(workDir), options_(std::move(options)) {}

  // Target numbers are checked before the split, which indexes docs by them, and again after it,
  // on the new numbering.
  int Run() {
    std::vector<BinderDoc> docs = ReadBinderDocs(binder_, FailedRead::Throws);
    platform::WriteLine("■ " + platform::FileNameOf(binder_) + "  内部文書 " + std::to_string(docs.size()) + " 件");
    platform::WriteLine("");
    std::vector<std::int32_t>& targets = options_.Targets;
    for (std::int32_t t : targets) {
      if (t > static_cast<std::int64_t>(docs.size())) return Refuse(MissingTarget(t, docs.size()));
    }
    bool mixed = std::any_of(docs.begin(), docs.end(), [](const BinderDoc& d) { return d.HasForeignPages; });
    if (mixed) {
      if (auto refusal = SplitMixed(binder_, work_, docs, targets)) return Refuse(*refusal);
    }
    if (!targets.empty()) {
      for (std::int32_t t : targets) {
        if (t > static_cast<std::int64_t>(docs.size())) return Refuse(MissingTarget(t, docs.size()));
      }
      platform::WriteLine("  " + DocList(targets) + " だけを対象にします。");
      platform::WriteLine("");
    }

    // Documents left alone are printed here and, when asked for by --doc, land in leftAlone_.
    std::vector<Rebuild> rebuilds = Classify(docs);
    if (rebuilds.empty()) {
      WritesDone();  // a split, if any, was the last write
      if (!leftAlone_.empty()) {
        platform::WriteLine("");
        ReportLeftAlone();
        return ExitCode::kNotAllUpdated;
      }
      platform::WriteLine("");
      platform::WriteLine("更新の必要はありません。");
      return ExitCode::kSuccess;
    }
    platform::WriteLine("");
    platform::WriteLine(std::to_string(rebuilds.size()) + " 件を再作成します。");
    for (std::size_t k = 0; k < rebuilds.size(); ++k) {
      // lastWrite lets RebuildOne mark the writes done right after the final replacement; a false
      // return stops the remaining rebuilds.
      if (!RebuildOne(rebuilds[k], /*lastWrite=*/k + 1 == rebuilds.size())) return ExitCode::kNotCollected;
    }
    WritesDone();
    Verify(binder_);
    return Summary();
  }

 private:
  int Refuse(const std::string& message) {
    platform::WriteLine(message);
    return ExitCode::kFailed;
  }

  // The checks run in order: no drawing (hand-added), foreign pages, missing drawing, then digest.
  // A document is rebuilt when its drawing changed, with --force, or when --doc named it; "強制"
  // marks a rebuild of an unchanged drawing.
  std::vector<Rebuild> Classify(const std::vector<BinderDoc>& docs) {
    const std::vector<std::int32_t>& targets = options_.Targets;
    std::vector<Rebuild> rebuilds;
    for (const BinderDoc& doc : docs) {
      if (!targets.empty() && !Contains(targets, doc.Index)) continue;
      std::string number = std::to_string(doc.Index);
      std::string name = text::OnOneLine(platform::FileNameOf(doc.Dwg));
      if (doc.Dwg.empty()) {
        platform::WriteLine("  [手動] 文書" + number + " / " + std::to_string(doc.Pages) +
                            "ページ  手動追加の文書のためそのまま保持します。");
      } else if (doc.HasForeignPages) {
        platform::WriteLine("  [保護] " + name + "  文書" + number +
                            " に手動追加または別図面の頁が混ざっています。差し替えると消えるため更新をスキップします。");
      } else if (!DwgLink::Exists(doc.Dwg)) {
        platform::WriteLine("  [欠落] " + name + "  DWG が見つかりません。触りません。");
      } else {
        std::string digest = Sha256(doc.Dwg);
        // Digests compare ignoring case.
        bool changed = !text::EqualsIgnoreCase(digest, doc.Hash);
        bool rebuild = changed || options_.Force || !targets.empty();
        std::string state = changed ? "変更" : rebuild ? "強制" : "同一";
        platform::WriteLine("  [" + state + "] " + name + "  文書" + number + " / " + std::to_string(doc.Pages) +
                            "ページ");
        // Shown only when a path was recorded and it differs from the path in use.
        if (!doc.Recorded.empty() && !text::EqualsIgnoreCase(doc.Recorded, doc.Dwg)) {
          platform::WriteLine("        記録 " + text::OnOneLine(doc.Recorded));
          platform::WriteLine("        実際 " + text::OnOneLine(doc.Dwg));
        }
        if (rebuild)
          rebuilds.push_back({doc, digest, commands::RecordedLayouts(doc), commands::RecordedRotations(doc)});
        // Skips the left-alone bookkeeping below, which covers only the three branches above.
        continue;
      }
      // Left alone by design; but a document asked for by number was not updated.
      if (!targets.empty()) leftAlone_.push_back(doc.Index);
    }
    return rebuilds;
  }

  // False when the print was not collected: the run ends with exit code 2.
  bool RebuildOne(const Rebuild& r, bool lastWrite) {
    const BinderDoc& doc = r.Doc;
    const std::int32_t i = doc.Index;
    const std::string number = std::to_string(i);
    platform::WriteLine("");
    platform::WriteLine("--- " + text::OnOneLine(platform::FileNameOf(doc.Dwg)) + " ---");

    std::optional<Built> built;
    // A refused document lets the run go on; only an uncollected print ends it.
    switch (Build(r, built)) {
      case PrintEnd::kNotCollected:
        return false;
      case PrintEnd::kRefused:
        return true;
      case PrintEnd::kBuilt:
        break;
    }
    const BuildResult& build = built->Result;

    std::vector<std::string> lost = LostLayouts(doc, r.Selection, build);
    if (!lost.empty()) {
      // A print without a single page replaces nothing, whatever is allowed.
      if (!options_.AllowShrink || build.Pages.empty()) {
        // With no selection, lost is just the page-count line; otherwise only the missing layouts
        // are passed, since RefuseLost adds the unnamed pages itself.
        RefuseLost(r, r.Selection.empty() ? lost : MissingLayouts(r.Selection, build));
        // The fresh print is kept for the next run even though nothing is replaced.
        KeepBuilt(r, *built);
        return true;
      }
      platform::WriteLine("  ⚠ 文書" + number + " レイアウトを落として更新します: " + text::OnOneLine(text::Joined(lost, ", ")));
      platform::WriteLine("     指示によりこのまま更新します（そのページと、そこに付いていた注釈は無くなります）。");
      AddOnce(dropped_, i);
    }

    // The old document is copied out so that its annotations can be carried onto the new pages.
    std::string oldCopy = platform::CombinePath(work_, "old_doc" + number + ".xdw");
    Xdw::CopyDocumentOut(binder_, i, oldCopy);
    std::vector<std::string> orphans = CarryAnnotations(oldCopy, build.Path, doc.Layouts, build.Pages, work_,
                                                        options_.AllowShrink, i, &dropped_);
    // Any annotation without a target page refuses the document, even under --allow-shrink.
    if (!orphans.empty()) {
      platform::WriteLine("  ✘ 文書" + number + " 行き場のない注釈があります: " + text::OnOneLine(text::Joined(orphans, ", ")));
      platform::WriteLine("     引き継ぐと無関係なページに重なるため、この文書は更新していません。");
      KeepBuilt(r, *built);
      AddOnce(refused_, i);
      return true;
    }

    {
      // The binder is reopened for writing for each replacement.
      Xdw::Document target = OpenBinderForWrite(binder_);
      // A failed read must not rename the user's document after its drawing.
      std::string name = Xdw::GetDocName(target.Get(), i, FailedRead::Throws);
      // An empty stored name falls back to the drawing's stem.
      if (name.empty()) name = platform::StemOf(doc.Dwg);
      commands::ReplaceDocumentAndSave(target.Get(), i, {{build.Path, name}}, "", "XDW_SaveDocument");
      if (lastWrite) WritesDone();
      platform::WriteLine("  文書" + number + " を差し替えました");
      // The cached build for this number is dropped once it is in the binder.
      BuiltCache::Drop(binder_, i);
    }
    return true;
  }

  // `missing`: what the print did not bring of the recorded layouts; the
  // pages of unnamed layouts are told apart, since the drawing may still have them.
  void RefuseLost(const Rebuild& r, const std::vector<std::string>& missing) {
    // Unnamed pages are reported only with a selection: without one every layout is printed.
    const std::int32_t i = r.Doc.Index;
    const std::vector<std::string> unnamed = r.Selection.empty() ? std::vector<std::string>{} : UnnamedPages(r.Doc);
    if (!missing.empty()) {
      platform::WriteLine("  ✘ 文書" + std::to_string(i) + " レイアウトが見つかりません: " + text::OnOneLine(text::Joined(missing, ", ")));
      AddOnce(refused_, i);
    }
    if (!unnamed.empty()) {
      platform::WriteLine("  ✘ 文書" + std::to_string(i) + " レイアウトに名前のないページがあります: " +
                          text::Joined(unnamed, ", "));
      AddOnce(unnamed_, i);
    }
    // Printed whatever was listed above.
    platform::WriteLine("     ページが減るため、この文書は更新していません。");
  }

  BuiltCache::Request CacheRequest(const Rebuild& r) const {
    return {binder_, r.Doc.Index, r.Doc.Dwg, r.Digest, r.Selection, r.Rotations, r.Doc.PathMode};
  }

  // Without --force a cached build for the same request is tried first. Otherwise the record is
  // checked for what cannot be printed, the drawing is printed, and the print is built into a
  // document.
  PrintEnd Build(const Rebuild& r, std::optional<Built>& built) {
    const BinderDoc& doc = r.Doc;
    if (!options_.Force) {
      std::optional<BuiltCache::Reused> hit = BuiltCache::TryReuse(CacheRequest(r), work_, text::EqualsIgnoreCase);
      if (hit) {
        platform::WriteLine("  前に作った文書をそのまま使います（印刷し直しません）");
        built = Built{{hit->Doc, doc.Dwg, hit->Pages}, /*Reused=*/true, std::nullopt};
        return PrintEnd::kBuilt;
      }
    }
    // This document is refused, the others are printed.
    if (std::optional<Unusable> unusable = UnusableRecord(r)) {
      platform::WriteLine("  ✘ 文書" + std::to_string(doc.Index) + " " + unusable->Line);
      platform::WriteLine("     この文書は更新していません。");
      AddOnce(*unusable->Refused, doc.Index);
      return PrintEnd::kRefused;
    }
    std::optional<std::vector<std::string>> layouts;
    if (!r.Selection.empty()) layouts = r.Selection;
    const Print print = PrintDrawing(options_.CaptureProgram, doc.Dwg, layouts, options_.Staging);
    // A print that failed only because none of the selected layouts exists refuses this document
    // and lets the run go on.
    if (print.Result == Print::Outcome::kNotPrinted && NoSelectedLayoutLeft(r, print)) {
      RefuseLost(r, r.Selection);
      return PrintEnd::kRefused;
    }
    if (print.Result == Print::Outcome::kNotPrinted) platform::WriteLine("  再印刷に失敗しました。中止します。");
    // Any outcome other than kTaken, including kNotPrinted, ends the run.
    if (print.Result != Print::Outcome::kTaken) return PrintEnd::kNotCollected;
    BuildResult result =
        BuildDocument(print.Manifest, work_, binder_, &r.Rotations, doc.PathMode, text::EqualsIgnoreCase);
    built = Built{std::move(result), /*Reused=*/false, ManifestDigest(print.Manifest)};
    return PrintEnd::kBuilt;
  }

  // What the document records that Sheetgrab cannot be asked for (a layout
  // name) or the build cannot apply (a rotation the API refuses).
  struct Unusable {
    std::string Line;                    // after "文書<n> "
    std::vector<std::int32_t>* Refused;  // the summary it joins
  };
  // The layout name is checked before the rotation; the first problem found decides the message
  // and the list.
  std::optional<Unusable> UnusableRecord(const Rebuild& r) {
    if (std::optional<std::string> name = UnsafeLayoutName(r.Selection))
      return Unusable{UnsafeLayoutReason(*name) + "、印刷できません。", &misnamed_};
    if (std::optional<IntMap::value_type> rotation = UnturnableRotation(r.Rotations))
      return Unusable{UnturnableRotationLine(*rotation), &misturned_};
    return std::nullopt;
  }

  // Sheetgrab ends with 1 both when none of the asked layouts is in the
  // drawing and on failures; its own listing tells the first apart.
  bool NoSelectedLayoutLeft(const Rebuild& r, const Print& print) {
    // Only exit code 1 with a selection can mean the layouts are gone; the listing is written to
    // the staging folder.
    if (print.CaptureExit != kSheetgrabFailed || r.Selection.empty()) return false;
    const std::string listing =
        platform::CombinePath(options_.Staging, platform::StemOf(r.Doc.Dwg) + ".layouts.txt");
    std::optional<std::vector<std::string>> present = ScanLayouts(options_.CaptureProgram, r.Doc.Dwg, listing);
    // A listing that cannot be made leaves the exit read as a failure.
    if (!present) return false;
    // True only when not one selected layout is in the drawing; if any is present, the exit was a
    // real failure.
    return std::none_of(r.Selection.begin(), r.Selection.end(), [&](const std::string& wanted) {
      return std::any_of(present->begin(), present->end(),
                         [&](const std::string& name) { return text::EqualsIgnoreCase(name, wanted); });
    });
  }

  // A refused document's fresh build waits in the cache for the next run, but
  // only under the digest of the drawing it was really printed from.
  void KeepBuilt(const Rebuild& r, const Built& built) {
    // A reused build is already in the cache.
    if (built.Reused) return;
    BuiltCache::SaveIfPrintedFrom(built.ManifestDigest, CacheRequest(r), built.Result.Path, built.Result.Pages);
  }

  void ReportLeftAlone() {
    platform::WriteLine("■ " + DocList(leftAlone_) +
                        " は指定されましたが更新していません（手動追加・頁の混在・DWG 欠落のため、そのまま保持しました）。");
  }

  void ReportNotUpdated(const std::vector<std::int32_t>& docs, const std::string& why, const std::string& advice) {
    if (docs.empty()) return;
    platform::WriteLine("");
    platform::WriteLine("■ " + DocList(docs) + " は更新していません（" + why + "）。");
    platform::WriteLine("  " + advice);
  }

  // Refusals of any kind return kNotAllUpdated before the note about dropped pages is printed.
  // Otherwise dropped pages, or documents left alone, also give kNotAllUpdated.
  int Summary() {
    bool incomplete = false;
    if (!leftAlone_.empty()) {
      platform::WriteLine("");
      ReportLeftAlone();
      incomplete = true;
    }
    if (!refused_.empty()) {
      platform::WriteLine("");
      platform::WriteLine("■ " + DocList(refused_) + " は更新していません（ページが減るため）。");
      platform::WriteLine("  図面でレイアウト名が変更・削除された可能性があります。");
      platform::WriteLine("  名前を元に戻して更新し直すか、その文書を削除して図面を入れ直してください。");
    }
    ReportNotUpdated(unnamed_, "レイアウトに名前のないページがあるため",
                     "図面でそのレイアウトに名前を付けると、更新で作り直せるようになります。");
    ReportNotUpdated(misnamed_, "レイアウト名を印刷に渡せないため",
                     "図面でそのレイアウトの名前を変えてから、更新し直してください。");
    ReportNotUpdated(misturned_, "記録された回転でページを回せないため", "その文書を削除して図面を入れ直してください。");
    if (!refused_.empty() || !unnamed_.empty() || !misnamed_.empty() || !misturned_.empty())
      return ExitCode::kNotAllUpdated;
    if (!dropped_.empty()) {
      platform::WriteLine("");
      platform::WriteLine("■ " + DocList(dropped_) + " は、無くなったページや行き場のない注釈を落として更新しました。");
      platform::WriteLine("  元に戻すには［更新前に戻す］をお使いください。");
      return ExitCode::kNotAllUpdated;
    }
    return incomplete ? ExitCode::kNotAllUpdated : ExitCode::kSuccess;
  }

  std::string binder_;
  std::string work_;
  Options options_;
  std::vector<std::int32_t> refused_;    // pages or notes would be lost
  std::vector<std::int32_t> unnamed_;    // a page's layout has no name
  std::vector<std::int32_t> misnamed_;   // a layout name Sheetgrab cannot be given
  std::vector<std::int32_t> misturned_;  // a rotation the build cannot apply
  // Documents updated with pages or annotations dropped under --allow-shrink; CarryAnnotations may
  // add to it too.
  std::vector<std::int32_t> dropped_;
  std::vector<std::int32_t> leftAlone_;  // documents named by "--doc" that were left as they are
};

}  // namespace

std::vector<std::string> LostLayouts(const BinderDoc& doc, const std::vector<std::string>& selection,
                                     const BuildResult& build) {
  if (selection.empty()) {
    // 64-bit arithmetic keeps a larger build from wrapping: 5 recorded pages and 3 built give "2
    // ページ分", while 6 built give nothing.
    std::int64_t missing = std::int64_t{doc.Pages} - static_cast<std::int64_t>(build.Pages.size());
    if (missing > 0) return {std::to_string(missing) + " ページ分"};
    return {};
  }
  std::vector<std::string> lost = MissingLayouts(selection, build);
  // Unnamed pages are always counted as lost with a selection, since no print brings them back.
  for (std::string& page : UnnamedPages(doc)) lost.push_back(std::move(page));
  return lost;
}

int UpdateCore(const std::vector<std::string>& args, const std::string& binder, const std::string& workDir) {
  Options options;
  options.Staging = StagingDir(workDir);
  options.CaptureProgram = ResolveCapture(args);
  options.Force = HasArg(args, "--force");
  options.AllowShrink = HasArg(args, "--allow-shrink");
  // The "--doc=" form is refused before --doc is parsed; the scan starts at index 1, so the binder
  // argument is checked as well.
  for (std::size_t a = 1; a < args.size(); ++a) {
    if (StartsWithDocEquals(args[a])) {
      platform::WriteLine("--doc は「--doc 3」または「--doc 1,3」のように空白で区切って指定してください。");
      return ExitCode::kFailed;
    }
  }
  if (std::optional<std::string> refusal = ReadTargets(args, options.Targets)) {
    platform::WriteLine(*refusal);
    return ExitCode::kFailed;
  }
  return UpdateRun(binder, workDir, std::move(options)).Run();
}

}  // namespace folioset::Program
