/*
 * Builds a one-time picture of a binder's guard for commands that only look. The constructor
 * probes the run marker's state, notes whether a marker file exists and keeps its bytes, and every
 * later question is answered from those saved values. LeftByNobody turns a stale marker's bytes
 * into a LeftRun on first use and caches it. Progress, RestorePoint, BackupTime and Leftovers
 * build on that cached LeftRun. Owner and BusyLine format the owner fields from the same bytes.
 */
#include "folioset/core/guard/guard_view.h"

#include <algorithm>

#include "folioset/core/guard/binder_guard.h"
#include "folioset/core/guard/marker_file.h"
#include "folioset/core/json/marker_json.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/system.h"
#include "text/one_line.h"

namespace folioset {
namespace {

// Tries to take the marker without creating it. If the grab opens the file, nobody holds it, so
// the marker is Stale. Otherwise Busy decides between Held and Absent. A file that is missing
// before the try is Absent without any open.
MarkerState Probe(const std::string& marker) {
  if (!platform::FileExists(marker)) return MarkerState::Absent;
  try {
    BinderGuard::Grab probe = BinderGuard::TryGrabEx(marker, /*create=*/false);
    if (probe.Marker.IsOpen()) return MarkerState::Stale;
    return probe.Busy() ? MarkerState::Held : MarkerState::Absent;
  } catch (const platform::PlatformError&) {
    return MarkerState::Absent;  // cannot tell: only a sharing violation means held
  }
}

// Any platform error while opening or reading gives nullopt. Owner and ReadLeftRun therefore treat
// a marker that cannot be read like one with no bytes.
std::optional<std::string> ReadAt(const std::string& path) {
  try {
    platform::File marker = OpenMarkerToRead(path);
    return ReadMarker(marker);
  } catch (const platform::PlatformError&) {
    return std::nullopt;
  }
}

}  // namespace

GuardView::GuardView(const std::string& binder) : files_(binder) {
  state_ = Probe(files_.Marker);
  // Existence is checked apart from the probe. A marker that exists but could not be probed is
  // Absent in state_, yet it still counts for Progress and its bytes are still read.
  marker_ = platform::Exists(files_.Marker);
  if (marker_) bytes_ = ReadAt(files_.Marker);
}

const LeftRun* GuardView::LeftByNobody() const {
  if (state_ != MarkerState::Stale) return nullptr;
  // Kept in the mutable left_ so the copies the record names are read at most once for each view.
  if (!left_) left_ = ReadLeftRun(files_, bytes_);
  return &*left_;
}

std::string GuardView::Owner() const {
  if (!bytes_) return "";
  std::optional<MarkerRead> read = ReadMarkerJson(*bytes_);
  // A member of the wrong type, such as a number or an object where a string is wanted, gives ""
  // rather than a partial owner line.
  if (!read || !read->OwnerWellTyped) return "";
  const MarkerJson& owner = read->Record;
  // Each field passes through OnOneLine, so control characters in the marker cannot break or steer
  // the printed line.
  return "PC: " + text::OnOneLine(owner.Machine) + " / 利用者: " + text::OnOneLine(owner.User) +
         " / 処理: " + text::OnOneLine(owner.Command) + " / 開始: " + text::OnOneLine(owner.StartedAt);
}

std::string GuardView::BusyLine() const {
  std::string owner = Owner();
  return "✘ このバインダーは別の処理が更新中です" + (owner.empty() ? "" : "（" + owner + "）") + "。";
}

RunProgress GuardView::Progress() const {
  // A marker that someone holds is still judged from its bytes. That judgment is not cached,
  // because LeftByNobody answers only for Stale.
  if (!marker_) return RunProgress::NotWritten;
  const LeftRun* left = LeftByNobody();
  return left ? left->Progress : ReadLeftRun(files_, bytes_).Progress;
}

std::string GuardView::RestorePoint() const {
  // Order of preference: the dead run's undo copy first, then the copy that is to become the
  // backup, then the plain backup path.
  if (const LeftRun* left = LeftByNobody()) {
    if (!left->Pending.Undo.empty()) return left->Pending.Undo;
    if (!left->ToBackup.empty()) return left->ToBackup;
  }
  return files_.Backup;
}

GuardView::BackupStamp GuardView::BackupTime() const {
  try {
    const std::string point = RestorePoint();
    // A missing restore point gives the default stamp: Exists false and LocalTime 0.
    if (!platform::FileExists(point)) return {};
    return {true, platform::ToLocalTime(platform::LastWriteTimeUtc(point))};
  } catch (const platform::PlatformError&) {
    return {};
  }
}

std::vector<std::string> GuardView::Leftovers() const {
  // While the marker is held, the side files belong to the running command, so none are reported.
  if (state_ == MarkerState::Held) return {};
  std::vector<std::string> named;
  if (const LeftRun* left = LeftByNobody()) named = left->Named();
  std::vector<std::string> leftovers;
  for (const std::string& side : files_.Transient())
    if (platform::Exists(side) && std::find(named.begin(), named.end(), side) == named.end()) leftovers.push_back(side);
  return leftovers;
}

}  // namespace folioset
