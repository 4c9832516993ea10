#include "folioset/core/guard/left_run.h"

#include "folioset/core/guard/whole_copy.h"
#include "platform/filesystem.h"

namespace folioset {
namespace {

// Told as a run that may have left the binder half-written with no copy to trust.
LeftRun Unknown(LeftRun left) {
  left.Progress = RunProgress::Writing;
  left.Pending = {/*Changed=*/true};
  left.Story.Wrote = true;
  left.Story.WritesDone = false;
  left.Story.Before = left.Story.BeforeSha256 = left.Story.Older = left.Story.OlderSha256 = "";
  left.Story.Keep = true;
  return left;
}

// The side file a record names by `suffix`, when it is `side` and holds `digest`.
bool Vouched(const SideFiles& files, const std::string& side, const std::string& suffix, const std::string& digest) {
  return suffix == files.SuffixOf(side) && WholeCopy::HasDigest(side, digest);
}

// The copy of the state before, among the two places a record may name.
std::string VouchedBefore(const SideFiles& files, const MarkerJson& story) {
  for (const std::string* side : {&files.Backup, &files.Undo})
    if (Vouched(files, *side, story.Before, story.BeforeSha256)) return *side;
  return "";
}

LeftRun JudgeChanges(const SideFiles& files, const MarkerJson& story, LeftRun left) {
  const std::string before = VouchedBefore(files, story);
  const bool older = Vouched(files, files.Older, story.Older, story.OlderSha256);
  if (story.Found == files.SuffixOf(files.Found)) left.Drop.push_back(files.Found);
  if (story.WritesDone) {
    // The commit: the copy beside a kept backup goes or becomes the backup,
    // and the backup that was replaced goes.
    left.Progress = RunProgress::WritesDone;
    if (before == files.Undo && story.Keep) left.Drop.push_back(files.Undo);
    if (before == files.Undo && !story.Keep) left.ToBackup = files.Undo;
    if (older) left.Drop.push_back(files.Older);
    return left;
  }
  if (story.Wrote && story.Before == "none") {
    // A creating run puts the binder in place in its one change.
    left.Progress = platform::FileExists(files.Binder) ? RunProgress::WritesDone : RunProgress::NotWritten;
    return left;
  }
  if (!story.Wrote || WholeCopy::HasDigest(files.Binder, story.BeforeSha256)) {
    // Never started, as far as the binder goes: the backup it replaced is the
    // backup again.
    left.Progress = RunProgress::NotWritten;
    if (before == files.Undo) left.Drop.push_back(files.Undo);
    if (older) left.ToBackup = files.Older;
    return left;
  }
  left.Progress = RunProgress::Writing;
  left.Pending.Changed = true;
  if (!before.empty()) {
    left.Pending.Undo = before;
    left.Pending.UndoSha256 = story.BeforeSha256;
  }
  if (older) {
    left.Pending.Older = files.Older;
    left.Pending.OlderSha256 = story.OlderSha256;
  }
  return left;
}

// "restore" puts its copy in the binder's place in one move: the binder is
// either that copy, and the restore took effect, or as it found it.
LeftRun JudgeRestore(const SideFiles& files, const MarkerJson& story, LeftRun left) {
  const bool tookEffect =
      story.Placed || (!story.Source.empty() && WholeCopy::HasDigest(files.Binder, story.SourceSha256));
  const bool setAside = Vouched(files, files.SetAsideNext, story.SetAside, story.SetAsideSha256);
  if (!tookEffect) {
    if (setAside) left.Drop.push_back(files.SetAsideNext);
    return JudgeChanges(files, story, left);
  }
  left.Progress = RunProgress::WritesDone;
  if (setAside) left.ToSetAside = files.SetAsideNext;
  if (Vouched(files, files.Undo, story.Source, story.SourceSha256)) left.Drop.push_back(files.Undo);
  return left;
}

}  // namespace

std::vector<std::string> LeftRun::Named() const {
  std::vector<std::string> named = Drop;
  for (const std::string* side : {&Pending.Undo, &Pending.Older, &ToBackup, &ToSetAside})
    if (!side->empty()) named.push_back(*side);
  return named;
}

LeftRun ReadLeftRun(const SideFiles& files, const std::optional<std::string>& markerBytes) {
  LeftRun left;
  if (!markerBytes) return Unknown(left);
  if (markerBytes->find_first_not_of(' ') == std::string::npos) return left;
  std::optional<MarkerRead> read = ReadMarkerJson(*markerBytes);
  if (!read) return Unknown(left);
  left.Command = read->Record.Command;
  left.Story = read->Record;
  if (!read->TellsProgress) return Unknown(left);
  const MarkerJson& story = read->Record;
  if (!read->KeepsDigests) {
    // An earlier version's record: its copies are not this version's.
    if (story.Wrote && !story.WritesDone) return Unknown(left);
    left.Story = OwnerOf(story);
    left.Story.Wrote = story.Wrote;
    left.Story.WritesDone = story.WritesDone;
    if (story.WritesDone) left.Progress = RunProgress::WritesDone;
    return left;
  }
  return story.Command == "restore" ? JudgeRestore(files, story, left) : JudgeChanges(files, story, left);
}

}  // namespace folioset
