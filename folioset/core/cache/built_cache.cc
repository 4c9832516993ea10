/*
 * Keeps built documents and their staged pages in one folder per binder and document number under
 * the local app-data folder. Each folder's meta.json records what was printed, the page layouts in
 * order, a build stamp, and a digest of every cached file. Save replaces a folder whole; TryReuse
 * reads it back through Lookup. Lookup needs a fresh stamp, a matching request, matching digests
 * and page tags that agree with the metadata, and then hands out copies in the caller's work
 * folder. Save and Lookup prune first, and Drop and DropAll delete on request.
 */
#include "folioset/core/cache/built_cache.h"

#include "folioset/core/json/app_json.h"
#include "folioset/core/links/dwg_link.h"
#include "folioset/core/operation_error.h"
#include "folioset/core/tags/src_tag.h"
#include "folioset/core/xdw/document.h"
#include "folioset/core/xdw/xdw.h"
#include "folioset/core/shared_helpers.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/folders.h"
#include "platform/path.h"
#include "platform/sha256.h"
#include "platform/system.h"
#include "text/compare.h"
#include "text/json.h"

namespace folioset::BuiltCache {

namespace {

// Twelve hours in ticks. Lookup compares it with the metadata stamp, and Prune compares it with
// folder write times.
constexpr text::Ticks kMaxAge = 12 * 3600 * text::kTicksPerSecond;

// Each byte gives two digits, high nibble first, so 0xA5 becomes "A5" and a 32-byte digest becomes
// 64 digits.
std::string UpperHex(const platform::Sha256Digest::Bytes& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (std::uint8_t byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

// Pages are numbered from 1: the first page is stored as p1.xdw under the hash key p1.
std::string PageName(std::size_t i) { return "p" + std::to_string(i) + ".xdw"; }
std::string PageKey(std::size_t i) { return "p" + std::to_string(i); }

// Order matters but letter case does not: {"A","B"} matches {"a","b"} but not {"B","A"}.
bool SameTexts(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!text::EqualsIgnoreCase(a[i], b[i])) return false;
  return true;
}

// Order does not matter here: with equal sizes, each stored layout must find a given key under
// keys with the same degrees. Only the first key that compares equal is checked.
bool SameRotations(const IntMap& stored, const IntMap& given, KeyEquals keys) {
  if (stored.size() != given.size()) return false;
  for (const auto& [layout, degrees] : stored) {
    const std::pair<std::string, std::int32_t>* found = nullptr;
    for (const auto& entry : given)
      if (keys(entry.first, layout)) {
        found = &entry;
        break;
      }
    if (!found || found->second != degrees) return false;
  }
  return true;
}

// The document number must be equal. The binder, drawing and digest compare ignoring case, and the
// selection goes through SameTexts. The path mode must equal Normalize of the request exactly, so
// "REL" misses a stored "rel". The caller has already made sure Selection and Rotates are present.
bool Matches(const CacheJson& meta, const Request& wanted, KeyEquals rotateKeys) {
  return meta.Doc == wanted.Doc && text::EqualsIgnoreCase(meta.Binder, wanted.Binder) &&
         text::EqualsIgnoreCase(meta.Dwg, wanted.Dwg) && text::EqualsIgnoreCase(meta.DwgSha256, wanted.DwgSha256) &&
         SameTexts(*meta.Selection, wanted.Selection) && SameRotations(*meta.Rotates, wanted.Rotates, rotateKeys) &&
         meta.PathMode == DwgLink::Normalize(wanted.PathMode);
}

// The digests cover the cached files, not the metadata: the layout of each
// page comes from the cached document's own tags, and metadata that says
// otherwise is not trusted.
bool LayoutsAgree(const std::string& cachedDoc, const std::vector<std::string>& layouts) {
  Xdw::Document handle = Xdw::Document::Open(cachedDoc, /*write=*/false);
  const int pages = Xdw::Info(handle.Get()).Pages;
  // A document with no pages, or with more pages than the metadata names, fails. Each page's tag
  // must then hold exactly the layout at its position, letter case included.
  if (pages < 1 || std::size_t(pages) > layouts.size()) return false;
  for (int p = 1; p <= pages; ++p) {
    // A tag that cannot be read counts as no layout and fails the check.
    std::optional<std::string> layout = Program::ReadTag(handle.Get(), p, Program::FailedRead::ReadsAsNone).Layout;
    if (!layout || *layout != layouts[std::size_t(p) - 1]) return false;
  }
  return true;
}

std::optional<Reused> Lookup(const std::string& dir, const Request& wanted, KeyEquals rotateKeys,
                             const std::string& workDir) {
  const std::int32_t doc = wanted.Doc;
  Prune();
  std::string metaPath = platform::CombinePath(dir, "meta.json");
  if (!platform::FileExists(metaPath)) return std::nullopt;
  std::string bytes = platform::ReadAllBytes(metaPath);
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  std::optional<CacheJson> meta = ReadCacheJson(bytes);
  // Metadata that does not parse, or lacks the selection, rotations or pages, misses without
  // deleting the entry.
  if (!meta || !meta->Selection || !meta->Rotates || !meta->Pages) return std::nullopt;
  // A stamp in the future counts as fresh.
  if (platform::UtcNow() - meta->BuiltUtc > kMaxAge) {
    // Only a stale stamp deletes the entry; a stamp of 0 is stale as well.
    Drop(wanted.Binder, doc);
    return std::nullopt;
  }
  // An empty page list never matches, even when everything else agrees.
  if (!Matches(*meta, wanted, rotateKeys) || meta->Pages->empty()) return std::nullopt;

  // Copies go to reuse_d<doc> in the work folder, for example reuse_d3, so the caller never works
  // on the cached files themselves.
  std::string copies = platform::CombinePath(workDir, "reuse_d" + std::to_string(doc));
  platform::CreateDirectories(copies);
  Reused reused;
  std::string cachedDoc = platform::CombinePath(dir, "doc.xdw");
  // The document is checked before anything is copied. A page that fails later returns none and
  // leaves the copies made so far.
  if (!Intact(*meta, "doc", cachedDoc) || !LayoutsAgree(cachedDoc, *meta->Pages)) return std::nullopt;
  reused.Doc = platform::CombinePath(copies, "doc.xdw");
  platform::CopyFileOverwrite(cachedDoc, reused.Doc);
  for (std::size_t i = 1; i <= meta->Pages->size(); ++i) {
    std::string cachedPage = platform::CombinePath(dir, PageName(i));
    if (!Intact(*meta, PageKey(i), cachedPage)) return std::nullopt;
    std::string copy = platform::CombinePath(copies, PageName(i));
    platform::CopyFileOverwrite(cachedPage, copy);
    // Each page copy is paired with the layout at the same position in the metadata.
    reused.Pages.push_back({(*meta->Pages)[i - 1], copy});
  }
  return reused;
}

}  // namespace

// The default rotation-key comparison: exact, letter case included.
bool SameKey(std::string_view a, std::string_view b) { return a == b; }

std::string Root() {
  return platform::CombinePath(platform::CombinePath(platform::LocalAppDataFolder(), "Quillmate"), "reuse");
}

// Lower-casing first gives paths that differ only in case the same key; only the first 8 bytes of
// the digest are kept.
std::string BinderKey(const std::string& binder) {
  std::string lower = text::ToLowerOrdinal(binder);
  platform::Sha256Digest digest;
  digest.Update(lower.data(), lower.size());
  return UpperHex(digest.Finish()).substr(0, 16);
}

std::string DirFor(const std::string& binder, std::int32_t doc) {
  // The folder is named by the key, "_d" and the document number, for example "<key>_d3".
  return platform::CombinePath(Root(), BinderKey(binder) + "_d" + std::to_string(doc));
}

std::string FileHash(const std::string& path) { return Program::Sha256(path); }

// Any platform error ends the save silently, leaving whatever was copied up to that point.
void Save(const Request& request, const std::string& builtDoc, const std::vector<StagedPage>& pages) {
  try {
    Prune();
    std::string dir = DirFor(request.Binder, request.Doc);
    // The old folder is removed first, so no page file from a longer earlier build survives; for
    // example, p2.xdw is gone after a one-page save.
    platform::DeleteTree(dir);
    platform::CreateDirectories(dir);
    TextMap hashes;
    std::string docCopy = platform::CombinePath(dir, "doc.xdw");
    platform::CopyFileNoOverwrite(builtDoc, docCopy);
    // Digests are taken of the cached copies, which is what Intact checks later. "doc" is always
    // the first entry.
    hashes.emplace_back("doc", FileHash(docCopy));
    std::vector<std::string> layouts;
    for (std::size_t i = 1; i <= pages.size(); ++i) {
      std::string copy = platform::CombinePath(dir, PageName(i));
      platform::CopyFileNoOverwrite(pages[i - 1].Path, copy);
      hashes.emplace_back(PageKey(i), FileHash(copy));
      // Layouts are stored in page order for LayoutsAgree and for pairing the pages in Lookup.
      layouts.push_back(pages[i - 1].Layout);
    }
    CacheJson meta{.Binder = request.Binder,
                   .Doc = request.Doc,
                   .Dwg = request.Dwg,
                   .DwgSha256 = request.DwgSha256,
                   .Selection = request.Selection,
                   .Rotates = request.Rotates,
                   .Pages = layouts,
                   .BuiltUtc = platform::UtcNow(),
                   .PathMode = DwgLink::Normalize(request.PathMode),
                   .Hashes = hashes};
    // Written last: an entry cut short has no metadata and is never read.
    platform::WriteAllBytes(platform::CombinePath(dir, "meta.json"), Program::JsonBytes(meta));
  } catch (const platform::PlatformError&) {
  }
}

void SaveIfPrintedFrom(const std::optional<std::string>& printedDigest, const Request& request,
                       const std::string& builtDoc, const std::vector<StagedPage>& pages) {
  // An empty requested digest never saves, even when the printed digest is also empty.
  const bool printedFromIt =
      !request.DwgSha256.empty() && printedDigest && text::EqualsIgnoreCase(*printedDigest, request.DwgSha256);
  if (printedFromIt) Save(request, builtDoc, pages);
}

std::optional<Reused> TryReuse(const Request& request, const std::string& workDir, KeyEquals rotateKeys) {
  std::string dir = DirFor(request.Binder, request.Doc);
  try {
    return Lookup(dir, request, rotateKeys, workDir);
  } catch (const platform::PlatformError&) {
  } catch (const text::JsonError&) {
  } catch (const OperationError&) {
    // The cached document does not open: a miss like any other.
  }
  return std::nullopt;
}

bool Intact(const CacheJson& meta, const std::string& key, const std::string& path) {
  // The file must exist and the metadata must hold hashes. The first entry with exactly this key
  // decides, its digest compared ignoring case; a key that is absent fails.
  if (!platform::FileExists(path) || !meta.Hashes) return false;
  for (const auto& [name, digest] : *meta.Hashes)
    if (name == key) return text::EqualsIgnoreCase(FileHash(path), digest);
  return false;
}

void Drop(const std::string& binder, std::int32_t doc) {
  try {
    platform::DeleteTree(DirFor(binder, doc));
  } catch (const platform::PlatformError&) {
  }
}

void DropAll(const std::string& binder) {
  try {
    std::string root = Root();
    if (!platform::DirectoryExists(root)) return;
    std::string prefix = BinderKey(binder) + "_d";
    for (const platform::DirEntry& entry : platform::ListDirectory(root)) {
      // Folders match by a case-insensitive "<key>_d" prefix, so every document number of the
      // binder goes.
      if (!entry.isDirectory || !text::EqualsIgnoreCase(entry.name.substr(0, prefix.size()), prefix)) continue;
      try {
        platform::DeleteTree(platform::CombinePath(root, entry.name));
      } catch (const platform::PlatformError& e) {
        // Access denied on any folder ends the whole sweep, while other errors skip only that
        // folder.
        if (e.Kind() == platform::ErrorKind::AccessDenied) return;
      }
    }
  } catch (const platform::PlatformError&) {
  }
}

// Prune covers all binders by folder write time, unlike Lookup's metadata stamp, and removes a
// folder exactly twelve hours old.
void Prune() {
  try {
    std::string root = Root();
    if (!platform::DirectoryExists(root)) return;
    text::Ticks cutoff = platform::UtcNow() - kMaxAge;
    for (const platform::DirEntry& entry : platform::ListDirectory(root)) {
      if (!entry.isDirectory) continue;
      try {
        std::string dir = platform::CombinePath(root, entry.name);
        if (platform::LastWriteTimeUtc(dir) <= cutoff) platform::DeleteTree(dir);
      } catch (const platform::PlatformError&) {
      }
    }
  } catch (const platform::PlatformError&) {
  }
}

}  // namespace folioset::BuiltCache
