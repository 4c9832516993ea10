/*
 * Splits one binder document whose pages come from more than one source into consecutive
 * documents, one for each run of pages that share a source. The document is first copied out of
 * the binder, and its name is read. Then each page's parsed drawing key and its exact stored tag
 * bytes are read from the copy, and RunsOf groups consecutive equal keys. With fewer than two runs
 * it returns without touching the binder. Otherwise each run is rebuilt as its own file from
 * single-page extracts, with the tags written back, and RunNames chooses the names. The binder
 * document is then replaced by the run files, in order, and one console line reports the split.
 */
#include "folioset/commands/update/split_mixed.h"

#include <optional>
#include <vector>

#include "text/joined.h"
#include "folioset/commands/common/replace_document.h"
#include "folioset/core/build/create_binder.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/tags/src_tag.h"
#include "folioset/core/xdw/copy_out.h"
#include "folioset/core/xdw/document.h"
#include "folioset/core/xdw/attributes.h"
#include "folioset/core/xdw/xdw.h"
#include "platform/console.h"
#include "platform/path.h"
#include "text/compare.h"
#include "text/one_line.h"

namespace folioset::Program {
namespace {


// A stretch of consecutive pages that share one source key; Key is the key of its first page.
struct Run {
  std::optional<std::string> Key;  // the drawing of its pages; none for hand-added ones
  int First = 0;                   // 0-based page index within the document
  int Count = 0;
};

// Two absent keys match, so hand-added pages group together, but an absent key never matches a
// present one; present keys ignore case, so "C:\a\PLAN.DWG" and "c:\a\plan.dwg" land in one run.
bool SameSource(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  if (!a || !b) return !a && !b;
  return text::EqualsIgnoreCase(*a, *b);
}

// A new run starts whenever a page's key differs from the last run's key. For example, keys {a, a,
// none, a} give {a,0,2}, {none,2,1}, {a,3,1}; no pages give no runs.
std::vector<Run> RunsOf(const std::vector<std::optional<std::string>>& keys) {
  std::vector<Run> runs;
  for (int p = 0; p < static_cast<int>(keys.size()); ++p) {
    if (runs.empty() || !SameSource(runs.back().Key, keys[p])) {
      runs.push_back({keys[p], p, 0});
    }
    ++runs.back().Count;
  }
  return runs;
}

// The stored bytes exactly, or none when the page has none. A tag that is there
// but does not read fails the split: writing the run without it would turn
// the page into one added by hand for good.
std::optional<std::string> RawTag(Xdw::Handle doc, int page, bool tagged) {
  std::string label = "XDW_GetPageUserAttribute(分割 p" + std::to_string(page) + ")";
  Xdw::AttributeRead read = Xdw::ReadPageAttribute(doc, page, kSrcTagAttribute);
  // No bytes while the parsed tag named a drawing is an error: a negative size is passed on as its
  // own code and zero as -1, so Check raises rather than letting the page come back untagged.
  if (read.Size <= 0) {
    if (tagged) Xdw::Check(read.Size < 0 ? read.Size : -1, label);
    return std::nullopt;
  }
  // The size query succeeded, but the read of the bytes itself can still fail.
  Xdw::Check(read.Result, label);
  return read.Bytes;
}

// Hand runs and runs of the document's own drawing are counted separately; other drawings take
// their file stem. For example, keys {dwg, none, dwg, none} with base 平面図 give 平面図, 平面図 (手動), 平面図
// (2), 平面図 (手動2).
std::vector<std::string> RunNames(const std::vector<Run>& runs, const std::string& base, const std::string& dwg) {
  std::vector<std::string> names;
  int hand = 0;
  int own = 0;
  for (const Run& run : runs) {
    if (!run.Key) {
      ++hand;
      names.push_back(hand == 1 ? base + " (手動)" : base + " (手動" + std::to_string(hand) + ")");
    } else if (text::EqualsIgnoreCase(*run.Key, dwg)) {
      ++own;
      names.push_back(own == 1 ? base : base + " (" + std::to_string(own) + ")");
    } else {
      names.push_back(platform::StemOf(*run.Key));
    }
  }
  return names;
}

// Console label of a run, e.g. "plan(2頁)" for two pages of plan.dwg.
std::string RunLabel(const Run& run) {
  return (run.Key ? platform::StemOf(*run.Key) : std::string("手動")) + "(" + std::to_string(run.Count) + "頁)";
}


}  // namespace

void SplitMixedDocument(const std::string& binder, const BinderDoc& doc, const std::string& folder) {
  const int i = doc.Index;
  const std::string number = std::to_string(i);
  std::string name;
  // The document number in the work file name keeps copies of different documents apart in one
  // folder.
  std::string copy = platform::CombinePath(folder, "mixed_doc" + number + ".xdw");
  {
    // The scope closes the read handle on the binder before it is opened for writing further down.
    Xdw::Document source = Xdw::Document::Open(binder, /*write=*/false);
    // A failed read must not rename the user's document after its drawing.
    name = Xdw::GetDocName(source.Get(), i, FailedRead::Throws);
    Xdw::CopyDocumentOut(source.Get(), i, copy);
  }

  // keys and raw are parallel and indexed by 0-based page: keys holds the parsed drawing, raw the
  // exact stored bytes.
  std::vector<std::optional<std::string>> keys;
  std::vector<std::optional<std::string>> raw;
  {
    Xdw::Document pages = Xdw::Document::Open(copy, /*write=*/false);
    int count = Xdw::Info(pages.Get()).Pages;
    // XDW page numbers are 1-based.
    for (int p = 1; p <= count; ++p) {
      keys.push_back(ReadTag(pages.Get(), p, FailedRead::Throws).Dwg);
      raw.push_back(RawTag(pages.Get(), p, /*tagged=*/keys.back().has_value()));
    }
  }
  std::vector<Run> runs = RunsOf(keys);
  // An empty or single-source document is not mixed: nothing is written and nothing is printed.
  if (runs.size() < 2) return;

  std::vector<std::string> runFiles;
  {
    Xdw::Document pages = Xdw::Document::Open(copy, /*write=*/false);
    for (std::size_t r = 0; r < runs.size(); ++r) {
      const Run& run = runs[r];
      // Doc number plus run index keeps the page and run files of different runs from overwriting
      // one another.
      std::string stem = "doc" + number + "_run" + std::to_string(r);
      std::vector<std::string> pageFiles;
      for (int j = 1; j <= run.Count; ++j) {
        std::string file = platform::CombinePath(folder, stem + "_p" + std::to_string(j) + ".xdw");
        // run.First is 0-based and j is 1-based, so their sum is the 1-based page in the copy; a
        // run {First 2, Count 1} takes page 3.
        Xdw::Check(Xdw::XDW_GetPageW(pages.Get(), run.First + j, Xdw::Wide(file).c_str(), nullptr),
                   "XDW_GetPageW(p" + std::to_string(run.First + j) + ")");
        pageFiles.push_back(file);
      }
      std::string runFile = platform::CombinePath(folder, stem + ".xdw");
      Xdw::MergeFiles(pageFiles, runFile, "XDW_MergeXdwFilesW(分割)");
      Xdw::Document merged = Xdw::Document::Open(runFile, /*write=*/true);
      // Tags are written back byte for byte, because extraction and merging may drop page
      // attributes; untagged pages stay untagged, so hand pages still read as added by hand.
      for (int j = 1; j <= run.Count; ++j) {
        // Merged page j maps back to 0-based source index First + j - 1.
        const std::optional<std::string>& tag = raw[run.First + j - 1];
        if (!tag) continue;
        Xdw::Check(Xdw::XDW_SetPageUserAttribute(merged.Get(), j, kSrcTagAttribute, tag->data(), static_cast<int>(tag->size()),
                                                 nullptr),
                   "XDW_SetPageUserAttribute(分割 p" + std::to_string(j) + ")");
      }
      // The merged handle closes when this iteration ends, so the run file is complete before the
      // binder is touched.
      Xdw::Check(Xdw::XDW_SaveDocument(merged.Get(), nullptr), "XDW_SaveDocument(分割)");
      runFiles.push_back(runFile);
    }
  }

  // names and runFiles are parallel to runs; the base is the binder's own document name, or the
  // drawing's stem when that is empty.
  std::vector<std::string> names = RunNames(runs, name.empty() ? platform::StemOf(doc.Dwg) : name, doc.Dwg);
  {
    // The binder is opened for writing only once every run file is ready, and all runs go in with
    // a single replacement call.
    Xdw::Document target = OpenBinderForWrite(binder);
    std::vector<commands::NamedFile> files;
    for (std::size_t k = 0; k < runFiles.size(); ++k) files.push_back({runFiles[k], names[k]});
    commands::ReplaceDocumentAndSave(target.Get(), i, files, "(分割)", "XDW_SaveDocument(分割)");
  }

  std::vector<std::string> labels;
  for (const Run& run : runs) labels.push_back(RunLabel(run));
  // doc.Pages is the page count from the caller's reading of the binder.
  platform::WriteLine("  [分割] 文書" + number + " (" + std::to_string(doc.Pages) + "頁) に手動頁が混ざっていたため " +
                      std::to_string(runs.size()) + " 文書に分けました: " + text::OnOneLine(text::Joined(labels, " / ")));
}

}  // namespace folioset::Program
