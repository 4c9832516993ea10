#include "folioset/core/guard/left_run.h"

#include <algorithm>

#include "folioset/core/guard/whole_copy.h"
#include "folioset/core/json/marker_json.h"
#include "platform/filesystem.h"
#include "text/json.h"

namespace folioset {
namespace {

std::string Text(const text::JsonValue& record, const char* name) {
  const text::JsonValue* value = record.Find(name);
  return value && value->IsString() ? value->AsString() : "";
}

bool Flag(const text::JsonValue& record, const char* name) {
  const text::JsonValue* value = record.Find(name);
  return value && value->IsBool() && value->AsBool();
}

bool HasFlag(const text::JsonValue& record, const char* name) {
  const text::JsonValue* value = record.Find(name);
  return value && value->IsBool();
}

MarkerJson Story(const text::JsonValue& record) {
  MarkerJson story;
  story.Command = Text(record, "command");
  story.Wrote = Flag(record, "wrote");
  story.WritesDone = Flag(record, "writesDone");
  story.Before = Text(record, "before");
  story.BeforeSha256 = Text(record, "beforeSha256");
  story.Keep = Flag(record, "keep");
  story.Found = Text(record, "found");
  story.Source = Text(record, "source");
  story.SourceSha256 = Text(record, "sourceSha256");
  story.SetAside = Text(record, "setAside");
  story.SetAsideSha256 = Text(record, "setAsideSha256");
  story.Placed = Flag(record, "placed");
  return story;
}

LeftRun Unknown(LeftRun left) {
  left.Progress = RunProgress::Writing;
  left.Pending = {/*Changed=*/true, "", "", /*Keep=*/true};
  return left;
}

// The side file a record names by `suffix`, when it is `side` and holds `digest`.
bool Vouched(const SideFiles& files, const std::string& side, const std::string& suffix, const std::string& digest) {
  return suffix == files.SuffixOf(side) && WholeCopy::HasDigest(side, digest);
}

LeftRun JudgeChanges(const SideFiles& files, const MarkerJson& story, LeftRun left) {
  const bool undo = Vouched(files, files.Undo, story.Before, story.BeforeSha256);
  if (story.Found == files.SuffixOf(files.Found)) left.Drop.push_back(files.Found);
  if (story.WritesDone) {
    left.Progress = RunProgress::WritesDone;
    if (undo && story.Keep) left.Drop.push_back(files.Undo);
    if (undo && !story.Keep) left.ToBackup = files.Undo;
    return left;
  }
  if (story.Wrote && story.Before == "none") {
    // A creating run puts the binder in place in its one change.
    left.Progress = platform::FileExists(files.Binder) ? RunProgress::WritesDone : RunProgress::NotWritten;
    return left;
  }
  if (!story.Wrote || WholeCopy::HasDigest(files.Binder, story.BeforeSha256)) {
    left.Progress = RunProgress::NotWritten;
    if (undo) left.Drop.push_back(files.Undo);
    return left;
  }
  left.Progress = RunProgress::Writing;
  left.Pending.Changed = true;
  left.Pending.Keep = story.Keep || !undo;
  if (undo) {
    left.Pending.Undo = files.Undo;
    left.Pending.UndoSha256 = story.BeforeSha256;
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
  for (const std::string* side : {&Pending.Undo, &ToBackup, &ToSetAside})
    if (!side->empty()) named.push_back(*side);
  return named;
}

LeftRun ReadLeftRun(const SideFiles& files, const std::optional<std::string>& markerBytes) {
  LeftRun left;
  if (!markerBytes) return Unknown(left);
  if (markerBytes->find_first_not_of(' ') == std::string::npos) return left;
  text::JsonValue record;
  try {
    record = text::ParseJson(*markerBytes);
  } catch (const text::JsonError&) {
    return Unknown(left);
  }
  if (!record.IsObject()) return Unknown(left);
  left.Command = Text(record, "command");
  if (!HasFlag(record, "wrote") || !HasFlag(record, "writesDone")) return Unknown(left);
  const MarkerJson story = Story(record);
  if (!record.Find("beforeSha256")) {
    // An earlier version's record: its copies are not this version's.
    if (story.WritesDone) left.Progress = RunProgress::WritesDone;
    return story.Wrote && !story.WritesDone ? Unknown(left) : left;
  }
  return story.Command == "restore" ? JudgeRestore(files, story, left) : JudgeChanges(files, story, left);
}

}  // namespace folioset
