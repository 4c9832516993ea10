/*
 * Waits for a print run to deliver new ".xdw" documents into the watched folders and returns them
 * in order. SnapshotWatchFolders must run first: it records what each folder already holds, so
 * that Capture takes only documents that appear afterwards. Inside Capture, a Collector polls
 * every folder, matches each new name against candidates derived from the drawing path, and
 * accepts a document once its size has settled and it can be opened. The result is ordered by
 * DocuWorks suffix when that ordering succeeds, and otherwise by write time. DocumentsLeftBehind
 * and ReportSkipped then report matching documents that were not taken and non-matching ones that
 * were set aside.
 */
#include "sheetgrab/collection.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>

#include "platform/console.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "shared/wait_clock.h"
#include "sheetgrab/name_candidates.h"
#include "sheetgrab/suffix_order.h"
#include "text/one_line.h"

namespace sheetgrab::Program {

namespace {

using Clock = shared::WaitClock::Clock;
constexpr auto kPollInterval = std::chrono::milliseconds(300);
constexpr auto kProgressInterval = std::chrono::seconds(15);

bool IsXdwName(const std::string& name) {
  constexpr std::string_view kExtension = ".xdw";
  return name.size() >= kExtension.size() &&
         text::EqualsIgnoreCase(std::string_view(name).substr(name.size() - kExtension.size()), kExtension);
}

// Full paths of the ".xdw" files directly in `folder`; nothing when the folder
// is missing or cannot be listed.
std::vector<std::string> ListDocuments(const std::string& folder) {
  std::vector<std::string> paths;
  try {
    if (!platform::DirectoryExists(folder)) return paths;
    for (const platform::DirEntry& entry : platform::ListDirectory(folder)) {
      if (!entry.isDirectory && IsXdwName(entry.name)) paths.push_back(platform::CombinePath(folder, entry.name));
    }
  } catch (const platform::PlatformError&) {
    // A listing that fails partway is discarded whole, so callers never act on half a folder.
    paths.clear();
  }
  return paths;
}

// One folder in two spellings (a trailing separator, other letter case, a
// relative form) would have its documents counted twice.
std::string FolderKey(const std::string& folder) {
  std::string full;
  try {
    full = platform::FullPath(folder);
  } catch (const platform::PlatformError&) {
    full = folder;
  }
  while (full.size() > platform::RootOf(full).size() && platform::IsPathSeparator(full.back())) full.pop_back();
  return full;
}

bool SameFolder(const std::string& a, const std::string& b) {
  return text::EqualsIgnoreCase(FolderKey(a), FolderKey(b));
}

struct SizeWatch {
  std::int64_t size = 0;
  Clock::time_point since;
};

class Collector {
 public:
  Collector(const Config& config, const WatchSnapshot& snapshot, const std::string& dwgPath, PathSet& skipped,
            shared::WaitClock& clock)
      : config_(config), snapshot_(snapshot), candidates_(NameCandidates(platform::StemOf(dwgPath))),
        matcher_(candidates_), skipped_(skipped), clock_(clock) {}

  std::vector<CapturedFile> Run(int expected) {
    const Clock::time_point start = clock_.Now();
    const Clock::time_point deadline = start + std::chrono::seconds(config_.CaptureTimeoutSec);
    Clock::time_point progressDue = start + kProgressInterval;
    // Once the count is reached the folders are watched for one stable period
    // more: a layout that printed twice shows itself by a further document.
    std::optional<Clock::time_point> watchUntil;
    // The first pass runs without sleeping; every later pass waits kPollInterval first.
    for (bool first = true;; first = false) {
      if (!first) clock_.Sleep(kPollInterval);
      // This check is skipped once the final watch has begun, so that watch runs to its end even
      // past the deadline. When expected is zero or less, nothing is visited and the result is
      // empty.
      if (!watchUntil && (clock_.Now() >= deadline || Count() >= expected)) break;
      for (const WatchedFolder& folder : snapshot_) VisitFolder(folder);
      if (watchUntil) {
        if (clock_.Now() >= *watchUntil) break;
        continue;
      }
      if (Count() >= expected) {
        // For example, with StableMs 2000 the folders are polled for about two more seconds,
        // roughly seven passes. Documents accepted during that time are appended, so the result
        // can exceed expected.
        watchUntil = clock_.Now() + std::chrono::milliseconds(config_.StableMs);
        continue;
      }
      Clock::time_point now = clock_.Now();
      if (now >= progressDue) {
        // Elapsed time is rounded to whole seconds, so 15.4 s prints as 15.
        double elapsed = std::chrono::duration<double>(now - start).count();
        platform::WriteLine("  回収待ち: " + std::to_string(Count()) + "/" + std::to_string(expected) + "（" +
                            std::to_string(std::llround(elapsed)) + " 秒経過 / 最長 " +
                            std::to_string(config_.CaptureTimeoutSec) + " 秒）");
        progressDue = now + kProgressInterval;
      }
    }
    return accepted_;
  }

 private:
  int Count() const { return static_cast<int>(accepted_.size()); }

  void VisitFolder(const WatchedFolder& folder) {
    for (const std::string& path : ListDocuments(folder.Folder)) {
      const text::CaseKey key = text::CaseKeyOf(path);
      // Documents present in the snapshot, and ones already taken, are never reconsidered.
      if (folder.Documents.contains(key) || acceptedPaths_.contains(key)) continue;
      int kind = matcher_.KindOf(path);
      if (kind < 0) {
        // skipped_ belongs to the caller and reports whether the path is new, so each non-matching
        // document is announced once even across several captures.
        if (skipped_.insert(key, path)) {
          platform::WriteLine("  新しい .xdw を見つけましたが図面名と一致しません（保留）: " +
                              text::OnOneLine(platform::FileNameOf(path)));
        }
        continue;
      }
      // A kind of 1 means the name matched candidates_[1]. The warning is printed once per path,
      // and the document is still taken.
      if (kind == 1 && warned_.insert(key, path)) {
        platform::WriteLine("  ⚠ 「" + text::OnOneLine(candidates_[1]) + "」で一致したため取り込みます: " +
                            text::OnOneLine(platform::FileNameOf(path)) +
                            "（図面名と完全には一致していません。身に覚えのない文書ならご確認ください）");
      }
      if (IsStable(key, path)) Accept(key, path);
    }
  }

  // A document is taken only once its size is above zero, has not changed for
  // StableMs and the printer no longer holds it open for writing.
  bool IsStable(const text::CaseKey& key, const std::string& path) {
    std::int64_t size;
    try {
      size = platform::FileSize(path);
    } catch (const platform::PlatformError&) {
      return false;  // vanished or refused: try again next pass
    }
    Clock::time_point now = clock_.Now();
    auto watch = sizes_.find(key);
    if (watch == sizes_.end()) {
      sizes_.emplace(key, SizeWatch{size, now});
      return false;
    }
    // A size of zero also restarts the timer on every pass, so an empty document never becomes
    // stable.
    if (watch->second.size != size || size == 0) {
      watch->second = SizeWatch{size, now};
      return false;
    }
    // For example, a document seen at 0 ms with the same size at 2100 ms passes when StableMs is
    // 2000. A first sighting only starts the watch, so acceptance needs at least two passes.
    if (now - watch->second.since < std::chrono::milliseconds(config_.StableMs)) return false;
    return CanOpen(path);
  }

  void Accept(const text::CaseKey& key, const std::string& path) {
    text::Ticks lastWrite = 0;
    try {
      lastWrite = platform::LastWriteTimeUtc(path);
    } catch (const platform::PlatformError&) {
      return;  // gone between the open and now: not ours to take
    }
    // Arrival is the count before the push, so documents are numbered 0, 1, 2 in acceptance order.
    accepted_.push_back(CapturedFile{path, Count(), lastWrite});
    acceptedPaths_.insert(key, path);
  }

  const Config& config_;
  const WatchSnapshot& snapshot_;
  // candidates_ must stay declared before matcher_, because matcher_ is built from it and members
  // are initialised in declaration order.
  const std::vector<std::string> candidates_;
  const NameMatcher matcher_;
  PathSet& skipped_;
  shared::WaitClock& clock_;
  PathSet warned_;
  PathSet acceptedPaths_;
  // Keyed by the case-folded path, so two spellings of one document share a single size watch.
  std::map<text::CaseKey, SizeWatch> sizes_;
  std::vector<CapturedFile> accepted_;
};

std::vector<CapturedFile> InTimeOrder(std::vector<CapturedFile> files) {
  std::stable_sort(files.begin(), files.end(), [](const CapturedFile& a, const CapturedFile& b) {
    // Ties in write time fall back to acceptance order. For example, two documents stamped alike
    // come out as Arrival 0, then Arrival 1.
    return a.LastWriteUtc != b.LastWriteUtc ? a.LastWriteUtc < b.LastWriteUtc : a.Arrival < b.Arrival;
  });
  return files;
}

}  // namespace

WatchSnapshot SnapshotWatchFolders(const Config& config) {
  WatchSnapshot snapshot;
  for (const std::optional<std::string>& folder : config.WatchFolders) {
    if (!folder) continue;
    PathSet documents;
    for (std::string& path : ListDocuments(*folder)) documents.insert(std::move(path));
    // Spellings of one folder merge into a single entry. That entry keeps the first spelling, but
    // its document list comes from the last listing.
    auto same = std::find_if(snapshot.begin(), snapshot.end(),
                             [&](const WatchedFolder& f) { return SameFolder(f.Folder, *folder); });
    if (same == snapshot.end()) {
      snapshot.push_back(WatchedFolder{*folder, std::move(documents)});
    } else {
      same->Documents = std::move(documents);
    }
  }
  return snapshot;
}

bool CanOpen(const std::string& path) {
  try {
    // The open allows only read sharing, so it fails while another handle still has the file open
    // for writing.
    platform::File file =
        platform::File::Open(path, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting);
    file.Close();
    return true;
  } catch (const platform::PlatformError&) {
    return false;
  }
}

std::vector<CapturedFile> Capture(const Config& config, const WatchSnapshot& snapshot, int expected,
                                  const std::string& dwgPath, PathSet& skipped, shared::WaitClock& clock) {
  std::vector<CapturedFile> arrivals = Collector(config, snapshot, dwgPath, skipped, clock).Run(expected);
  // The suffix ordering yields nothing when it cannot order the set, and then write time decides
  // instead.
  if (auto numbered = OrderByDocuWorksSuffix(arrivals)) return *numbered;
  return InTimeOrder(std::move(arrivals));
}

std::vector<std::string> DocumentsLeftBehind(const WatchSnapshot& snapshot, const std::vector<CapturedFile>& taken,
                                             const std::string& dwgPath) {
  // A fresh matcher is built from the drawing name, so this check applies the same name rules as
  // the capture did.
  const NameMatcher matcher(NameCandidates(platform::StemOf(dwgPath)));
  PathSet takenPaths;
  for (const CapturedFile& file : taken) takenPaths.insert(file.Path);
  std::vector<std::string> left;
  for (const WatchedFolder& folder : snapshot) {
    // Each folder is listed again after the capture. Matching documents that arrived late, or
    // never settled, are reported here rather than taken.
    for (std::string& path : ListDocuments(folder.Folder)) {
      const text::CaseKey key = text::CaseKeyOf(path);
      if (folder.Documents.contains(key) || takenPaths.contains(key)) continue;
      if (matcher.KindOf(path) >= 0) left.push_back(std::move(path));
    }
  }
  return left;
}

void ReportSkipped(PathSet& skipped) {
  if (skipped.empty()) return;
  platform::WriteLine("  見送り: 図面名と一致しない .xdw が " + std::to_string(skipped.size()) +
                      " 件ありました（触っていません）");
  for (const std::string& path : skipped) platform::WriteLine("    " + text::OnOneLine(platform::FileNameOf(path)));
  // The set is cleared after reporting, so the next run's report starts empty.
  skipped.clear();
}

}  // namespace sheetgrab::Program
