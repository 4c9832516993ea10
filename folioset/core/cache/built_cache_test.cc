/*
 * Tests the build cache against its real root folder, using entries for two binder paths inside a
 * temporary folder and reading them back through TryReuse. The fixture's default request, saved
 * and reused by SaveDefault and ReuseDefault, is the baseline, and each test changes one thing
 * about it. Many tests do this by rewriting meta.json directly, which leaves the file digests
 * valid. TearDown drops every entry of both binders, because the cache lives outside the temporary
 * folder.
 */
#include "folioset/core/cache/built_cache.h"

#include <gtest/gtest.h>

#include "folioset/core/json/app_json.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"
#include "standins/xdwapi/format/file_io.h"
#include "standins/xdwapi/format/one_page.h"
#include "testsupport/links.h"
#include "testsupport/temp_folder.h"
#ifndef _WIN32
#include "testsupport/unread_fifo.h"
#endif
#include "text/compare.h"

namespace folioset {
namespace {

using BuiltCache::IntMap;

constexpr text::Ticks kHour = 3600 * text::kTicksPerSecond;
// A 64-digit upper-case hex digest used as the drawing digest in every default request.
constexpr const char* kDigest = "ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789";

// A built document: one page per layout, each tagged with its layout.
std::string TaggedDocument(const std::string& path, const std::vector<std::string>& layouts) {
  xdwformat::Content c = xdwformat::OnePageDocument(21000, 29700);
  xdwformat::Page page = c.document.pages[0];
  c.document.pages.clear();
  for (const std::string& layout : layouts) {
    xdwformat::Page p = page;
    // Every page names the same drawing and differs only in its layout, which is what LayoutsAgree
    // reads back.
    p.userAttributes.push_back({"KORVEX_SRC", R"({"dwg":"C:\\d\\Plan.dwg","layout":")" + layout + "\"}"});
    c.document.pages.push_back(p);
  }
  xdwformat::WriteFile(path, c);
  return path;
}

class BuiltCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Binder paths are only keys here; no binder file is written.
    binder = tmp / "Binder.xdwbnd";
    other = tmp / "Other.xdwbnd";
    dwg = tmp / "Plan.dwg";
    work = tmp / "work";
    platform::CreateDirectories(work);
    doc = TaggedDocument(tmp / "built.xdw", {"A", "B"});
    // The page files hold plain text, since the cache only copies them and digests them.
    pages = {{"A", tmp.Write("a.xdw", "page A")}, {"B", tmp.Write("b.xdw", "page B")}};
  }
  void TearDown() override {
    BuiltCache::DropAll(binder);
    BuiltCache::DropAll(other);
  }

  void SaveDefault(const std::string& forBinder, std::int32_t number = 3) {
    // The default entry: document 3 with layouts A and B, A rotated 90 and B 0, and path mode
    // "rel".
    BuiltCache::Save({forBinder, number, dwg, kDigest, {"A", "B"}, {{"A", 90}, {"B", 0}}, "rel"}, doc, pages);
  }
  std::optional<BuiltCache::Reused> ReuseDefault() {
    return BuiltCache::TryReuse({binder, 3, dwg, kDigest, {"A", "B"}, {{"A", 90}, {"B", 0}}, "rel"}, work);
  }
  std::string Meta() const { return platform::CombinePath(BuiltCache::DirFor(binder, 3), "meta.json"); }
  BuiltCache::CacheJson ReadMeta() const { return *BuiltCache::ReadCacheJson(platform::ReadAllBytes(Meta())); }
  // The hashes are written back unchanged, so Intact still passes and only the edited member is
  // tested.
  void WriteMeta(const BuiltCache::CacheJson& meta) const { platform::WriteAllBytes(Meta(), Program::Json(meta)); }

  testsupport::TempFolder tmp;
  std::string binder, other, dwg, work, doc;
  std::vector<StagedPage> pages;
};

TEST_F(BuiltCacheTest, EntryFolderIsNamedByTheBinderKeyWhateverTheLetterCase) {
  std::string dir = BuiltCache::DirFor(binder, 3);
  EXPECT_EQ(platform::ParentOf(dir), BuiltCache::Root());
  std::string name = platform::FileNameOf(dir);
  // Sixteen hex digits plus "_d3" make 19 characters.
  ASSERT_EQ(name.size(), 19u);
  EXPECT_EQ(name.substr(16), "_d3");
  EXPECT_EQ(name.substr(0, 16), text::ToUpperOrdinal(name.substr(0, 16)));
  EXPECT_EQ(BuiltCache::DirFor(text::ToUpperOrdinal(binder), 3), dir);
  // Full-width letters and Greek letters fold by case in the same way as plain ASCII ones.
  EXPECT_EQ(BuiltCache::BinderKey("C:\\ＡＢ\\Ωmega.xdwbnd"), BuiltCache::BinderKey("c:\\ａｂ\\ωMEGA.XDWBND"));
  EXPECT_NE(BuiltCache::DirFor(binder, 3), BuiltCache::DirFor(other, 3));
}

// Entries of earlier runs are found again only while the key stays the same:
// the digest of the UTF-8 bytes of "c:\ｄｏｃｓ\図面ａｂ\ωmega 束.xdwbnd", worked out
// apart from this code.
TEST_F(BuiltCacheTest, BinderKeyOfAKnownPath) {
  // Changing how the key is lower-cased, digested or formatted changes this value, and entries
  // saved earlier would no longer be found.
  EXPECT_EQ(BuiltCache::BinderKey("C:\\Ｄｏｃｓ\\図面ＡＢ\\Ωmega 束.XDWBND"), "8298B6EBA48C9DEA");
}

TEST_F(BuiltCacheTest, SavedBuildIsReusedAsCopiesInTheWorkFolder) {
  SaveDefault(binder);
  auto meta = ReadMeta();
  EXPECT_EQ(meta.Pages, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(meta.PathMode, "rel");
  ASSERT_TRUE(meta.Hashes);
  // Three digests: the document and its two pages.
  EXPECT_EQ(meta.Hashes->size(), 3u);

  auto hit = ReuseDefault();
  ASSERT_TRUE(hit);
  std::string copies = platform::CombinePath(work, "reuse_d3");
  EXPECT_EQ(hit->Doc, platform::CombinePath(copies, "doc.xdw"));
  EXPECT_EQ(platform::ReadAllBytes(hit->Doc), platform::ReadAllBytes(doc));
  ASSERT_EQ(hit->Pages.size(), 2u);
  // Pages come back in saved order, each with its layout and the path of its copy in the work
  // folder.
  EXPECT_EQ(hit->Pages[0], (StagedPage{"A", platform::CombinePath(copies, "p1.xdw")}));
  EXPECT_EQ(platform::ReadAllBytes(hit->Pages[1].Path), "page B");
}

struct RequestCase {
  const char* name;
  // Any other value asks with the binder path as saved.
  std::string binderCase;  // "upper" asks with the binder path upper-cased
  std::string digest;
  std::vector<std::string> selection;
  IntMap rotates;
  BuiltCache::KeyEquals keys;
  std::optional<std::string> pathMode;
  bool hit;
};

// Each case differs from the saved request in one way. It hits only where the comparison ignores
// that difference: case in the binder, digest and selection, order in the rotations, and case in
// the rotation keys when text::EqualsIgnoreCase is given.
TEST_F(BuiltCacheTest, RequestMustMatchWhatWasSaved) {
  const std::string lowerDigest = "abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789";
  const IntMap rot{{"A", 90}, {"B", 0}};
  const RequestCase cases[] = {
      {"same", "", kDigest, {"A", "B"}, rot, BuiltCache::SameKey, "rel", true},
      {"binder in other case", "upper", kDigest, {"A", "B"}, rot, BuiltCache::SameKey, "rel", true},
      {"digest in lower case", "", lowerDigest, {"A", "B"}, rot, BuiltCache::SameKey, "rel", true},
      {"other digest", "", std::string(64, 'F'), {"A", "B"}, rot, BuiltCache::SameKey, "rel", false},
      {"selection in lower case", "", kDigest, {"a", "b"}, rot, BuiltCache::SameKey, "rel", true},
      {"selection reordered", "", kDigest, {"B", "A"}, rot, BuiltCache::SameKey, "rel", false},
      {"selection shorter", "", kDigest, {"A"}, rot, BuiltCache::SameKey, "rel", false},
      {"selection empty", "", kDigest, {}, rot, BuiltCache::SameKey, "rel", false},
      {"rotations in other order", "", kDigest, {"A", "B"}, {{"B", 0}, {"A", 90}}, BuiltCache::SameKey, "rel", true},
      {"rotation keys ignoring case", "", kDigest, {"A", "B"}, {{"a", 90}, {"b", 0}}, text::EqualsIgnoreCase, "rel", true},
      {"rotation keys exact", "", kDigest, {"A", "B"}, {{"a", 90}, {"b", 0}}, BuiltCache::SameKey, "rel", false},
      {"other degrees", "", kDigest, {"A", "B"}, {{"A", 180}, {"B", 0}}, BuiltCache::SameKey, "rel", false},
      {"extra rotation", "", kDigest, {"A", "B"}, {{"A", 90}, {"B", 0}, {"C", 0}}, BuiltCache::SameKey, "rel", false},
      {"no path mode reads as abs", "", kDigest, {"A", "B"}, rot, BuiltCache::SameKey, std::nullopt, false},
      {"other path mode", "", kDigest, {"A", "B"}, rot, BuiltCache::SameKey, "abs", false},
      {"path mode in other case", "", kDigest, {"A", "B"}, rot, BuiltCache::SameKey, "REL", false},
  };
  // One save serves every case, since a mismatch never deletes the entry.
  SaveDefault(binder);
  for (const auto& c : cases) {
    std::string asked = c.binderCase == "upper" ? text::ToUpperOrdinal(binder) : binder;
    auto got = BuiltCache::TryReuse({asked, 3, dwg, c.digest, c.selection, c.rotates, c.pathMode}, work, c.keys);
    EXPECT_EQ(got.has_value(), c.hit) << c.name;
    // Neither a hit nor a miss removes the metadata.
    EXPECT_TRUE(platform::FileExists(Meta())) << c.name;
  }
  // This drawing path differs by more than letter case, so it misses.
  const std::string otherDwg = text::ToUpperOrdinal(dwg) + "x";
  EXPECT_FALSE(BuiltCache::TryReuse({binder, 3, otherDwg, kDigest, {"A", "B"}, rot, "rel"}, work));
  // Another document number looks in another folder, which holds nothing.
  EXPECT_FALSE(BuiltCache::TryReuse({binder, 4, dwg, kDigest, {"A", "B"}, rot, "rel"}, work));
}

TEST_F(BuiltCacheTest, EmptySelectionMatchesOnlyAnEmptyRequest) {
  // Saved with no path mode, the entry matches a request asking for "abs".
  BuiltCache::Save({binder, 3, dwg, kDigest, {}, {}, std::nullopt}, doc, pages);
  EXPECT_TRUE(BuiltCache::TryReuse({binder, 3, dwg, kDigest, {}, {}, "abs"}, work));
  EXPECT_FALSE(BuiltCache::TryReuse({binder, 3, dwg, kDigest, {"A"}, {}, "abs"}, work));
}

TEST_F(BuiltCacheTest, EntryIsFreshForTwelveHoursByItsStamp) {
  struct {
    const char* name;
    text::Ticks age;
    bool hit;
  } cases[] = {
      {"11h59m", 11 * kHour + 59 * 60 * text::kTicksPerSecond, true},
      {"in the future", -kHour, true},
      {"12h and some", 12 * kHour + text::kTicksPerSecond, false},
      {"never stamped", 0, false},
  };
  for (const auto& c : cases) {
    SaveDefault(binder);
    auto meta = ReadMeta();
    // An age of 0 stands for a stamp of 0; the other cases set the stamp that far back from now.
    meta.BuiltUtc = c.age == 0 ? 0 : platform::UtcNow() - c.age;
    WriteMeta(meta);
    EXPECT_EQ(ReuseDefault().has_value(), c.hit) << c.name;
    // A stale stamp removes the entry's folder, and a fresh one keeps it.
    EXPECT_EQ(platform::DirectoryExists(BuiltCache::DirFor(binder, 3)), c.hit) << c.name;
  }
}

TEST_F(BuiltCacheTest, MetadataThatDoesNotHoldMissesAndKeepsTheEntry) {
  // Removes one member from the saved metadata and writes the rest back.
  auto without = [&](const char* member) {
    auto tree = text::ParseJson(platform::ReadAllBytes(Meta()));
    tree.Remove(member);
    return Program::RelaxedJson(tree);
  };
  SaveDefault(binder);
  const std::string good = platform::ReadAllBytes(Meta());
  struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"null", "null"},
      {"no selection", without("selection")},
      {"no rotates", without("rotates")},
      {"no pages", without("pages")},
      {"no path mode", without("pathMode")},
      {"no hashes", without("hashes")},
      {"malformed", "{\"binder\":"},
      {"doc as text", "{\"doc\":\"3\"}"},
      {"builtUtc null", "{\"builtUtc\":null}"},
  };
  // None of these misses deletes the entry; only a stale stamp does that.
  for (const auto& c : cases) {
    platform::WriteAllBytes(Meta(), c.text);
    EXPECT_FALSE(ReuseDefault()) << c.name;
    EXPECT_TRUE(platform::FileExists(Meta())) << c.name;
  }
  auto meta = *BuiltCache::ReadCacheJson(good);
  // A well-formed page list that is empty still misses.
  meta.Pages = std::vector<std::string>{};
  WriteMeta(meta);
  EXPECT_FALSE(ReuseDefault());
  EXPECT_TRUE(platform::FileExists(Meta()));

  // Metadata with this three-byte prefix is still read and hits.
  platform::WriteAllBytes(Meta(), "\xEF\xBB\xBF" + good);
  EXPECT_TRUE(ReuseDefault());
  platform::DeleteFile(Meta());
  EXPECT_FALSE(ReuseDefault());
}

#ifndef _WIN32
// Metadata that another user replaced by a pipe is never read, even one that
// would feed the very bytes of a matching entry, and nothing waits for it.
TEST_F(BuiltCacheTest, MetadataThatIsNoFileMissesAtOnce) {
  SaveDefault(binder);
  const std::string good = platform::ReadAllBytes(Meta());
  platform::DeleteFile(Meta());
  {
    // The pipe would supply the good bytes, but it is never opened, so the lookup returns at once.
    testsupport::UnreadFifo pipe{Meta(), good};
    EXPECT_FALSE(ReuseDefault());
  }
  platform::WriteAllBytes(tmp / "meta.json", good);
  ASSERT_TRUE(testsupport::MakeSymlink(tmp / "meta.json", Meta()));
  EXPECT_TRUE(ReuseDefault());  // a link to a file is read as the file
}
#endif

TEST_F(BuiltCacheTest, MetadataThatDisagreesWithItsDocumentMisses) {
  struct Case {
    const char* what;
    std::vector<std::string> pages;
  } cases[] = {
      {"a damaged layout name", {"A", "C"}},
      {"layouts in another order", {"B", "A"}},
      {"a layout in another letter case", {"A", "b"}},
      {"a page left out", {"A"}},
  };
  // Each case changes only the metadata's page list, so the digests still pass and the check
  // against the document's tags must catch it.
  for (const Case& c : cases) {
    SaveDefault(binder);
    BuiltCache::CacheJson meta = ReadMeta();
    meta.Pages = c.pages;
    WriteMeta(meta);
    EXPECT_FALSE(ReuseDefault()) << c.what;
  }
  // A cached document that is no document at all.
  SaveDefault(binder);
  std::string cached = platform::CombinePath(BuiltCache::DirFor(binder, 3), "doc.xdw");
  platform::WriteAllBytes(cached, "not a document");
  BuiltCache::CacheJson meta = ReadMeta();
  (*meta.Hashes)[0].second = BuiltCache::FileHash(cached);
  WriteMeta(meta);
  EXPECT_FALSE(ReuseDefault());
}

TEST_F(BuiltCacheTest, ChangedCachedFileFailsTheIntegrityCheck) {
  // Both the document and a page are checked: tampered content misses, and a deleted file misses
  // too.
  for (const char* file : {"doc.xdw", "p2.xdw"}) {
    SaveDefault(binder);
    std::string path = platform::CombinePath(BuiltCache::DirFor(binder, 3), file);
    platform::WriteAllBytes(path, "tampered");
    EXPECT_FALSE(ReuseDefault()) << file;
    EXPECT_TRUE(platform::FileExists(Meta())) << file;
    platform::DeleteFile(path);
    EXPECT_FALSE(ReuseDefault()) << file;
  }
}

TEST_F(BuiltCacheTest, IntactNeedsTheKeyAndTheDigest) {
  std::string file = tmp.Write("f", "abc");
  std::string digest = BuiltCache::FileHash(file);
  BuiltCache::CacheJson meta;
  // Metadata without hashes never counts as intact.
  EXPECT_FALSE(BuiltCache::Intact(meta, "doc", file));
  // The stored digest is upper-cased to show that the comparison ignores case.
  meta.Hashes = BuiltCache::TextMap{{"doc", text::ToUpperOrdinal(digest)}};
  EXPECT_TRUE(BuiltCache::Intact(meta, "doc", file));
  EXPECT_FALSE(BuiltCache::Intact(meta, "p1", file));
  EXPECT_FALSE(BuiltCache::Intact(meta, "doc", tmp / "missing"));
}

TEST_F(BuiltCacheTest, SavingAgainReplacesTheWholeEntry) {
  SaveDefault(binder);
  // A one-page save over a two-page entry must not leave p2.xdw behind.
  BuiltCache::Save({binder, 3, dwg, kDigest, {"A"}, {{"A", 90}}, "rel"}, doc, {pages[0]});
  std::string dir = BuiltCache::DirFor(binder, 3);
  EXPECT_TRUE(platform::FileExists(platform::CombinePath(dir, "p1.xdw")));
  EXPECT_FALSE(platform::Exists(platform::CombinePath(dir, "p2.xdw")));
  EXPECT_EQ(ReadMeta().Pages, (std::vector<std::string>{"A"}));
}

// The drawing may have been saved between its print and its digest: a build
// is kept only under the digest that the print says it was made from.
TEST_F(BuiltCacheTest, ABuildIsSavedOnlyUnderTheDigestItWasPrintedFrom) {
  struct {
    const char* name;
    std::string asked;
    std::optional<std::string> printed;
    bool saved;
  } cases[] = {
      {"the same", kDigest, kDigest, true},
      {"in lower case", kDigest, text::ToLowerOrdinal(kDigest), true},
      {"another", kDigest, std::string(64, 'F'), false},
      {"none printed", kDigest, std::nullopt, false},
      {"no digest asked for", "", "", false},
  };
  for (const auto& c : cases) {
    // Dropping first means the existence check reflects only this case.
    BuiltCache::Drop(binder, 3);
    BuiltCache::SaveIfPrintedFrom(c.printed, {binder, 3, dwg, c.asked, {}, {}, "abs"}, doc, pages);
    EXPECT_EQ(platform::Exists(Meta()), c.saved) << c.name;
  }
}

TEST_F(BuiltCacheTest, SaveOfAMissingBuildStopsWithoutMetadata) {
  // Copying the missing build throws before meta.json is written, and Save swallows the error.
  BuiltCache::Save({binder, 3, dwg, kDigest, {}, {}, "abs"}, tmp / "missing.xdw", pages);
  EXPECT_FALSE(platform::Exists(Meta()));
}

TEST_F(BuiltCacheTest, DropAndDropAllTakeOnlyTheirEntries) {
  SaveDefault(binder, 1);
  SaveDefault(binder, 2);
  // Document 12 shares the folder prefix of document 1, so DropAll must take both while Drop takes
  // only the exact folder.
  SaveDefault(binder, 12);
  SaveDefault(other, 1);
  BuiltCache::Drop(binder, 2);
  EXPECT_FALSE(platform::Exists(BuiltCache::DirFor(binder, 2)));
  EXPECT_TRUE(platform::Exists(BuiltCache::DirFor(binder, 1)));
  // Dropping by the upper-cased path reaches the same entries.
  BuiltCache::DropAll(text::ToUpperOrdinal(binder));
  EXPECT_FALSE(platform::Exists(BuiltCache::DirFor(binder, 1)));
  EXPECT_FALSE(platform::Exists(BuiltCache::DirFor(binder, 12)));
  EXPECT_TRUE(platform::Exists(BuiltCache::DirFor(other, 1)));
}

TEST_F(BuiltCacheTest, PruneRemovesFoldersLastWrittenTwelveHoursAgoOfEveryBinder) {
  struct {
    std::string binderPath;
    std::int32_t doc;
    text::Ticks age;
    bool kept;
  } cases[] = {
      {binder, 1, 12 * kHour, false},
      {other, 1, 13 * kHour, false},
      {binder, 2, 11 * kHour, true},
      {other, 2, 0, true},
  };
  text::Ticks now = platform::UtcNow();
  for (const auto& c : cases) {
    SaveDefault(c.binderPath, c.doc);
    // An age of 0 leaves the folder's write time as it was after the save.
    if (c.age) platform::SetLastWriteTimeUtc(BuiltCache::DirFor(c.binderPath, c.doc), now - c.age);
  }
  BuiltCache::Prune();
  for (const auto& c : cases)
    EXPECT_EQ(platform::Exists(BuiltCache::DirFor(c.binderPath, c.doc)), c.kept) << c.doc << " " << c.age;
}

}  // namespace
}  // namespace folioset
