#pragma once
// Documents built from a fresh print, kept for 12 hours so that a later
// command on the same binder document can take them instead of printing
// again. Only exactly the same drawing content, layout selection, rotations
// and path mode match. Nothing here prints; failures of the file system are
// swallowed where a cache may simply miss.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folioset/core/json/cache_json.h"
#include "folioset/core/staged_page.h"

namespace folioset::BuiltCache {

// How the keys of a caller's rotations compare ("update" ignores letter case).
using KeyEquals = bool (*)(std::string_view, std::string_view);
bool SameKey(std::string_view a, std::string_view b);

// What a build was printed for; a stored build is taken only for the same.
struct Request {
  std::string Binder;
  std::int32_t Doc = 0;
  std::string Dwg;
  std::string DwgSha256;
  std::vector<std::string> Selection;
  IntMap Rotates;
  std::optional<std::string> PathMode;
  bool operator==(const Request&) const = default;
};

struct Reused {
  std::string Doc;
  std::vector<StagedPage> Pages;
  bool operator==(const Reused&) const = default;
};

std::string Root();
// The first 16 digits of the digest of the lower-cased binder path.
std::string BinderKey(const std::string& binder);
std::string DirFor(const std::string& binder, std::int32_t doc);
std::string FileHash(const std::string& path);

void Save(const Request& request, const std::string& builtDoc, const std::vector<StagedPage>& pages);
// Save, but only when the print says it was made from request.DwgSha256: the
// drawing may have been saved between its print and its digest.
void SaveIfPrintedFrom(const std::optional<std::string>& printedDigest, const Request& request,
                       const std::string& builtDoc, const std::vector<StagedPage>& pages);

std::optional<Reused> TryReuse(const Request& request, const std::string& workDir, KeyEquals rotateKeys = SameKey);

bool Intact(const CacheJson& meta, const std::string& key, const std::string& path);

void Drop(const std::string& binder, std::int32_t doc);
void DropAll(const std::string& binder);
void Prune();

}  // namespace folioset::BuiltCache
