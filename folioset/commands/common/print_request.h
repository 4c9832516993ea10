#pragma once
// What a fresh print of a binder document asks for, shared by "update" and
// "diff" so that the build cache keys of both agree.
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

}  // namespace folioset::commands
