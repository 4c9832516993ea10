#pragma once
// What a fresh print of a binder document asks for and what it says it was
// made from, shared by "update" and "diff" so that the build cache keys and
// the digest check of both agree.
#include <optional>
#include <string>
#include <vector>

#include "folioset/core/json/cache_json.h"
#include "folioset/core/tags/binder_docs.h"

namespace folioset::Program {

// The recorded layouts without empty ones and without repeats (letter case
// aside), first spelling kept, in page order.
std::vector<std::string> RecordedLayouts(const BinderDoc& doc);
// Each recorded layout's rotation; the first page of a layout decides.
BuiltCache::IntMap RecordedRotations(const BinderDoc& doc);
// The "dwgSha256" of a capture manifest, or none; platform and JSON errors pass.
std::optional<std::string> ManifestDigest(const std::string& manifest);

}  // namespace folioset::Program
