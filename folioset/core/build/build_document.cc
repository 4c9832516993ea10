/*
 * Turns a capture manifest into one merged document whose pages carry a source tag. ReadManifest
 * parses and checks the JSON into page entries sorted by index. BuildDocument then checks that
 * each page file is a regular file and merges the files into a fresh numbered build folder.
 * PagesAsStaged tells it which manifest entry each merged page came from, so each page can be
 * rotated by its layout and tagged. The result lists one file per staged page, cut from the merged
 * document when a staged file held several pages.
 */
#include "folioset/core/build/build_document.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "folioset/core/build/capture_manifest.h"
#include "folioset/core/json/app_json.h"
#include "folioset/core/links/dwg_link.h"
#include "folioset/core/operation_error.h"
#include "folioset/core/tags/src_tag.h"
#include "folioset/core/xdw/document.h"
#include "folioset/core/xdw/xdw.h"
#include "platform/console.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"
#include "text/json.h"
#include "text/one_line.h"

namespace folioset::Program {

namespace {

// Counts builds across the whole process and is never reset, so builds go to "build1", "build2"
// and so on whatever work folder they use. It is bumped only after the manifest and page files
// pass their checks, so a refused manifest takes no number.
int buildCounter = 0;

struct ManifestPage {
  std::int32_t Index = 0;
  // A JSON null gives nullopt, but the key itself must still be present.
  std::optional<std::string> Layout;
  std::string File;  // full path
};

struct Manifest {
  // Both may be null but must be present. Dwg names the drawing in the console header, the tag and
  // BuildResult::Dwg, which is empty when Dwg is null.
  std::optional<std::string> Dwg;
  std::optional<std::string> DwgSha256;
  std::vector<ManifestPage> Pages;  // in "index" order
};

// Every manifest shape problem ends here as an OperationError whose text holds the reason and the
// manifest path.
[[noreturn]] void Malformed(const std::string& manifest, const std::string& why) {
  throw OperationError("マニフェストの形式が正しくありません（" + why + "）: " + manifest);
}

// An absent key throws, while a key present with a JSON null returns that null; this lets
// StringOrNull tell "missing" from "null".
const text::JsonValue& Member(const text::JsonValue& object, const char* name, const std::string& manifest) {
  const text::JsonValue* value = object.Find(name);
  if (!value) Malformed(manifest, std::string("\"") + name + "\" がありません");
  return *value;
}

// A string gives its value and a null gives nullopt. An absent key or any other type throws, for
// example "dwg": 1 or "layout": [].
std::optional<std::string> StringOrNull(const text::JsonValue& object, const char* name, const std::string& manifest) {
  const text::JsonValue& value = Member(object, name, manifest);
  if (value.IsNull()) return std::nullopt;
  if (!value.IsString()) Malformed(manifest, std::string("\"") + name + "\" が文字列ではありません");
  return value.AsString();
}

// The root must be an object with "dwg", "dwgSha256" and a "pages" array, and each page an object
// with "index", "layout" and "file". Parse failures come from ReadManifestJson; shape failures
// come from Malformed.
Manifest ReadManifest(const std::string& path) {
  text::JsonValue root = ReadManifestJson(path);
  if (!root.IsObject()) Malformed(path, "オブジェクトではありません");
  Manifest manifest{StringOrNull(root, "dwg", path), StringOrNull(root, "dwgSha256", path), {}};
  const text::JsonValue& pages = Member(root, "pages", path);
  if (!pages.IsArray()) Malformed(path, "\"pages\" が配列ではありません");
  for (const text::JsonValue& page : pages.Items()) {
    if (!page.IsObject()) Malformed(path, "\"pages\" の要素がオブジェクトではありません");
    const text::JsonValue& index = Member(page, "index", path);
    // AsInt32 yields a value only for a number it can read as a 32-bit integer. The tests show
    // that 1.0, 1e0 and 3000000000 are refused, while 0 and -5 are accepted.
    std::optional<std::int32_t> number = index.IsNumber() ? index.AsInt32() : std::nullopt;
    if (!number) Malformed(path, "\"index\" が 32 ビットの整数ではありません");
    std::optional<std::string> layout = StringOrNull(page, "layout", path);
    const text::JsonValue& file = Member(page, "file", path);
    if (!file.IsString()) Malformed(path, "\"file\" が文字列ではありません");
    manifest.Pages.push_back({*number, layout, PageFilePath(path, file.AsString())});
  }
  // The sort is stable, so pages with equal indexes keep their manifest order. Indexes 2, 1, 3 in
  // the file become 1, 2, 3, and -5 sorts before 0.
  std::stable_sort(manifest.Pages.begin(), manifest.Pages.end(),
                   [](const ManifestPage& a, const ManifestPage& b) { return a.Index < b.Index; });
  return manifest;
}

std::int32_t RotationOf(const BuiltCache::IntMap* rotations, const std::optional<std::string>& layout,
                        BuiltCache::KeyEquals keys) {
  // With no map, or for a page whose layout is null, the rotation is 0. Otherwise a linear scan
  // with the caller's comparison returns the first matching entry.
  if (!rotations || !layout) return 0;
  for (const auto& [name, degrees] : *rotations)
    if (keys(name, *layout)) return degrees;
  return 0;
}

// Files are merged in the sorted manifest order. The label is what Xdw::Check puts in the error
// when the merge call fails.
void Merge(const std::vector<ManifestPage>& pages, const std::string& output) {
  std::vector<std::string> files;
  for (const ManifestPage& page : pages) files.push_back(page.File);
  Xdw::MergeFiles(files, output, "XDW_MergeXdwFilesW");
}

// One page of the merged document as the capture staged it.
struct MergedPage {
  // Points into the manifest's page vector, so it is valid only while that vector is unchanged;
  // BuildDocument keeps the manifest const while these are used.
  const ManifestPage* From = nullptr;
  bool OnePage = true;  // its staged document is this page alone
};

// Opens each staged file read-only and adds one entry per page it holds, in merge order. For L1 of
// one page, L2 of two and L3 of one, the entries are L1 (alone), L2, L2, L3 (alone); a file of
// zero pages adds nothing.
std::vector<MergedPage> PagesAsStaged(const std::vector<ManifestPage>& pages) {
  std::vector<MergedPage> merged;
  for (const ManifestPage& page : pages) {
    Xdw::Document staged = Xdw::Document::Open(page.File, /*write=*/false);
    const int count = Xdw::Info(staged.Get()).Pages;
    for (int k = 0; k < count; ++k) merged.push_back({&page, count == 1});
  }
  return merged;
}

// A page of a staged document of several pages, alone, for the carry-over and
// the cache, which take the pages one by one.
std::string PageFile(Xdw::Handle doc, int page, const std::string& folder) {
  // Named by the 1-based merged page number, so page 3 becomes "page3.xdw" beside doc.xdw.
  const std::string file = platform::CombinePath(folder, "page" + std::to_string(page) + ".xdw");
  Xdw::Check(Xdw::XDW_GetPageW(doc, page, Xdw::Wide(file).c_str(), nullptr), "XDW_GetPageW(p" + std::to_string(page) + ")");
  return file;
}

}  // namespace

BuildResult BuildDocument(const std::string& manifestPath, const std::string& work, const std::string& binder,
                          const BuiltCache::IntMap* rotations, const std::string& pathMode,
                          BuiltCache::KeyEquals rotationKeys) {
  // The manifest is read before any folder is made, so a bad manifest leaves the work folder
  // untouched.
  const Manifest manifest = ReadManifest(manifestPath);
  // Only a regular file is a page: a device or a pipe would be read for ever.
  for (const ManifestPage& page : manifest.Pages)
    if (!platform::RegularFileExists(page.File))
      throw platform::PlatformError(platform::ErrorKind::NotFound,
                                    "ページファイルがありません: " + text::OnOneLine(page.File));

  const std::string folder = platform::CombinePath(work, "build" + std::to_string(++buildCounter));
  platform::CreateDirectories(folder);
  const std::string output = platform::CombinePath(folder, "doc.xdw");
  // Counts manifest entries, not merged pages: the header says 3 even when a layout was staged as
  // no page or as two.
  const int n = int(manifest.Pages.size());
  platform::WriteLine("■ " + text::OnOneLine(platform::FileNameOf(manifest.Dwg.value_or(""))) + "  ページ " + std::to_string(n) +
                      " 件を結合");
  // A capture may stage a layout as no page or as several: every merged page
  // keeps the layout of the staged document it came from.
  const std::vector<MergedPage> expected = PagesAsStaged(manifest.Pages);
  // The page count the merge should give, compared below with m, the count the merged document
  // really has.
  const int staged = int(expected.size());
  Merge(manifest.Pages, output);

  Xdw::Document doc = Xdw::Document::Open(output, /*write=*/true);
  const int m = Xdw::Info(doc.Get()).Pages;
  platform::WriteLine("  結合結果: " + std::to_string(m) + " ページ");
  if (m != staged) platform::WriteLine("  警告: ページ数が一致しません (期待 " + std::to_string(staged) + ")");

  // The link forms and the normalized path mode are the same for every page, so they are worked
  // out once. In the tests an unknown mode such as "REL" becomes "abs".
  const std::optional<std::string> unc = DwgLink::ToUnc(manifest.Dwg);
  const std::optional<std::string> rel = DwgLink::ToRelative(binder, manifest.Dwg);
  const std::string mode = DwgLink::Normalize(pathMode);
  // Tagging stops at the smaller count, so neither expected nor the document is indexed past its
  // end.
  const int tagged = std::min(staged, m);
  int turned = 0;
  for (int p = 1; p <= tagged; ++p) {
    const ManifestPage& page = *expected[std::size_t(p - 1)].From;
    const std::int32_t r = RotationOf(rotations, page.Layout, rotationKeys);
    // The page is turned before it is tagged, and the tag records r, which is 0 for an unturned
    // page.
    if (r != 0) {
      Xdw::Check(Xdw::XDW_RotatePage(doc.Get(), p, r, nullptr), "XDW_RotatePage(p" + std::to_string(p) + ")");
      ++turned;
    }
    // The field order here is the member order of the written tag, and the timestamp is taken anew
    // for each page.
    const std::string tag =
        JsonBytes(SrcTagJson{manifest.Dwg, page.Layout, manifest.DwgSha256, r, platform::UtcNow(), unc, rel, mode});
    Xdw::Check(Xdw::XDW_SetPageUserAttribute(doc.Get(), p, kSrcTagAttribute, tag.data(), int(tag.size()), nullptr),
               "XDW_SetPageUserAttribute(page " + std::to_string(p) + ")");
  }
  // One save covers every rotation and tag; any failing call above throws before reaching it.
  Xdw::Check(Xdw::XDW_SaveDocument(doc.Get(), nullptr), "XDW_SaveDocument");
  platform::WriteLine("  出自属性を " + std::to_string(tagged) + " ページに書き込み" +
                      (turned >= 1 ? "、" + std::to_string(turned) + " ページに記憶された回転を適用" : ""));

  BuildResult result{output, manifest.Dwg.value_or(""), {}};
  // Covers every staged page, even past m. A page the merged document lacks, or whose staged file
  // held only that page, is listed by its staged file. Any other page is cut out of the saved
  // merged document into a file of its own.
  for (int p = 1; p <= staged; ++p) {
    const MergedPage& page = expected[std::size_t(p - 1)];
    const bool alone = page.OnePage || p > m;
    result.Pages.push_back({page.From->Layout.value_or(""), alone ? page.From->File : PageFile(doc.Get(), p, folder)});
  }
  doc.Close();
  return result;
}

// Returns the first entry, in the map's iteration order, whose angle leaves a remainder when
// divided by 90. For example 45 is returned, while 270 and -90 pass.
std::optional<BuiltCache::IntMap::value_type> UnturnableRotation(const BuiltCache::IntMap& rotations) {
  for (const auto& rotation : rotations)
    if (rotation.second % 90 != 0) return rotation;
  return std::nullopt;
}

// The layout name goes through OnOneLine, so its control characters are shown rather than sent raw
// to the console.
std::string UnturnableRotationLine(const BuiltCache::IntMap::value_type& rotation) {
  return "レイアウト「" + text::OnOneLine(rotation.first) + "」に記録された回転 " + std::to_string(rotation.second) +
         "° は 90° の倍数でないため、ページを回せません。";
}

}  // namespace folioset::Program
