#include "folioset/core/guard/left_run.h"

#include "folioset/core/guard/whole_copy.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "text/json.h"

namespace folioset {
namespace {

// Where the marker's "before" member says the run kept the binder as it found
// it; "" when it names no copy. "none": the binder did not exist.
std::string Before(const text::JsonValue& record) {
  const text::JsonValue* before = record.Find("before");
  return before && before->IsString() ? before->AsString() : "";
}

RunProgress ProgressOfWrites(const SideFiles& files, const text::JsonValue& record) {
  const std::string before = Before(record);
  if (before == "none") return platform::FileExists(files.Binder) ? RunProgress::WritesDone : RunProgress::NotWritten;
  const std::string copy = files.BySuffix(before);
  if (!copy.empty() && WholeCopy::SameBytesIfReadable(files.Binder, copy)) return RunProgress::NotWritten;
  return RunProgress::Writing;
}

}  // namespace

LeftRun ReadLeftRun(const SideFiles& files, const std::optional<std::string>& markerBytes) {
  LeftRun left;
  if (!markerBytes) {
    left.Progress = RunProgress::Writing;
    return left;
  }
  if (markerBytes->empty()) return left;
  text::JsonValue record;
  try {
    record = text::ParseJson(*markerBytes);
  } catch (const text::JsonError&) {
    left.Progress = RunProgress::Writing;
    return left;
  }
  if (!record.IsObject()) {
    left.Progress = RunProgress::Writing;
    return left;
  }
  if (const text::JsonValue* command = record.Find("command"); command && command->IsString())
    left.Command = command->AsString();
  const text::JsonValue* wrote = record.Find("wrote");
  const text::JsonValue* done = record.Find("writesDone");
  if (!wrote || !wrote->IsBool() || !done || !done->IsBool()) {
    left.Progress = RunProgress::Writing;
  } else if (done->AsBool()) {
    left.Progress = RunProgress::WritesDone;
  } else if (wrote->AsBool()) {
    left.Progress = ProgressOfWrites(files, record);
  }
  return left;
}

}  // namespace folioset
