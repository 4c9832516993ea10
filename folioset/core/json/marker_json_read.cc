/*
 * Parses a marker's JSON into MarkerJson by walking ForEachMember, so the reader covers the same
 * members under the same names as the writer. While it reads, it notes which members were present,
 * which were taken and which had the wrong type, and derives the flags of MarkerRead from those
 * notes.
 */
#include <set>

#include "folioset/core/json/marker_json.h"
#include "text/json.h"

namespace folioset {
namespace {

// Each Take overload copies the value only when its JSON type matches the member's type; false
// leaves the member at its default, and the caller counts it as mistyped.
bool Take(const text::JsonValue& value, std::string& into) {
  if (!value.IsString()) return false;
  into = value.AsString();
  return true;
}

bool Take(const text::JsonValue& value, bool& into) {
  if (!value.IsBool()) return false;
  into = value.AsBool();
  return true;
}

// A number counts only where AsInt32 gives a value; otherwise the member counts as mistyped and
// keeps its default of 0.
bool Take(const text::JsonValue& value, std::int32_t& into) {
  std::optional<std::int32_t> number = value.IsNumber() ? value.AsInt32() : std::nullopt;
  if (!number) return false;
  into = *number;
  return true;
}

}  // namespace

std::optional<MarkerRead> ReadMarkerJson(const std::string& bytes) {
  text::JsonValue root;
  try {
    root = text::ParseJson(bytes);
  } catch (const text::JsonError&) {
    return std::nullopt;
  }
  if (!root.IsObject()) return std::nullopt;
  MarkerRead read;
  MarkerJson& record = read.Record;
  // Members are told apart by their addresses within `record`, so the sets need no names; a member
  // that is present but null goes into `present` only, neither taken nor mistyped.
  std::set<const void*> present, taken, mistyped;
  ForEachMember(record, [&](const char* name, auto& member) {
    const text::JsonValue* value = root.Find(name);
    if (value) present.insert(&member);
    if (!value || value->IsNull()) return;
    if (Take(*value, member)) {
      taken.insert(&member);
    } else {
      mistyped.insert(&member);
    }
  });
  // Pid is not among these, so a mistyped pid leaves OwnerWellTyped true.
  for (const void* owner : {(const void*)&record.Command, (const void*)&record.StartedAt,
                            (const void*)&record.Machine, (const void*)&record.User})
    if (mistyped.count(owner)) read.OwnerWellTyped = false;
  // Both must be read as booleans: a null or wrongly typed "wrote" leaves TellsProgress false.
  read.TellsProgress = taken.count(&record.Wrote) && taken.count(&record.WritesDone);
  // Presence alone counts here, so even a null or non-text beforeSha256 sets KeepsDigests.
  read.KeepsDigests = present.count(&record.BeforeSha256) != 0;
  return read;
}

}  // namespace folioset
