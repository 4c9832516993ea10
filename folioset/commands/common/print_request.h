#pragma once
// What a fresh print of a binder document asks for and what it says it was
// made from, shared by "update" and "diff" so that the build cache keys and
// the digest check of both agree.
#include <optional>
#include <string>
#include <vector>

#include "folioset/core/json/cache_json.h"
#include "folioset/core/tags/binder_docs.h"

namespace folioset::commands {

// The recorded layouts without empty ones and without repeats (letter case
// aside), first spelling kept, in page order.
std::vector<std::string> RecordedLayouts(const Program::BinderDoc& doc);
// Each recorded layout's rotation; the first page of a layout decides.
BuiltCache::IntMap RecordedRotations(const Program::BinderDoc& doc);
// Whether a build may be cached under `digest`: only when the print says it
// was made from that content (the drawing may have been saved in between).
bool PrintedFrom(const std::optional<std::string>& printed, const std::string& digest);

}  // namespace folioset::commands
