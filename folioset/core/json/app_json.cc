/*
 * Each record is written as one JSON object through text::JsonWriter, with its members under fixed
 * names in a fixed order. Three local helpers cover the shapes a record can hold: optional text,
 * lists of text, and optional maps. A member that is absent is written as null rather than left
 * out, so every object has the same keys. RelaxedJson writes a parsed tree as it is instead of a
 * record.
 */
#include "folioset/core/json/app_json.h"

#include <optional>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

namespace folioset {

namespace {

// A null pointer tells OptString that the value is absent, so it writes null; otherwise the text
// is written through a pointer to it.
void WriteText(text::JsonWriter& out, const std::optional<std::string>& value) {
  out.OptString(value ? &*value : nullptr);
}

void WriteTexts(text::JsonWriter& out, const std::vector<std::string>& items) {
  out.BeginArray();
  for (const std::string& item : items) out.String(item);
  out.EndArray();
}

// An absent list is written as null and a present but empty list as [], so a reader can tell "not
// given" from "none".
void WriteTexts(text::JsonWriter& out, const std::optional<std::vector<std::string>>& items) {
  if (items) {
    WriteTexts(out, *items);
  } else {
    out.Null();
  }
}

// Pairs are written in the vector's order with no sorting. For example,
// IntMap{{"Z",270},{"A",-90}} gives {"Z":270,"A":-90}. A key that appears twice in the vector
// would be written twice.
template <typename Map>
void WriteMap(text::JsonWriter& out, const std::optional<Map>& map) {
  if (!map) {
    out.Null();
    return;
  }
  out.BeginObject();
  for (const auto& [key, value] : *map) {
    out.Key(key);
    // The value type is chosen at compile time: a TextMap writes strings and an IntMap writes
    // integers.
    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
      out.String(value);
    } else {
      out.Int(value);
    }
  }
  out.EndObject();
}

}  // namespace

// Member names and their order come from ForEachMember, not from this function. Each member is
// written as a string or a bool, and any other type goes through Int.
void WriteJson(text::JsonWriter& out, const MarkerJson& marker) {
  out.BeginObject();
  ForEachMember(marker, [&out](const char* name, const auto& member) {
    out.Key(name);
    using Member = std::decay_t<decltype(member)>;
    if constexpr (std::is_same_v<Member, std::string>) {
      out.String(member);
    } else if constexpr (std::is_same_v<Member, bool>) {
      out.Bool(member);
    } else {
      out.Int(member);
    }
  });
  out.EndObject();
}

// This is the order that ReadCacheJson reads back. ReadCacheJson looks members up by name, so the
// order is kept only for the written text.
void BuiltCache::WriteJson(text::JsonWriter& out, const CacheJson& cache) {
  out.BeginObject();
  out.Key("binder").String(cache.Binder);
  out.Key("doc").Int(cache.Doc);
  out.Key("dwg").String(cache.Dwg);
  out.Key("dwgSha256").String(cache.DwgSha256);
  out.Key("selection");
  WriteTexts(out, cache.Selection);
  out.Key("rotates");
  WriteMap(out, cache.Rotates);
  out.Key("pages");
  WriteTexts(out, cache.Pages);
  // In the tests, ticks with a fraction of 1'200'000 are written as ".12Z" and a zero fraction has
  // no fractional part.
  out.Key("builtUtc").DateTime(cache.BuiltUtc);
  out.Key("pathMode").String(cache.PathMode);
  out.Key("hashes");
  WriteMap(out, cache.Hashes);
  out.EndObject();
}

void WriteJson(text::JsonWriter& out, const SrcTagJson& tag) {
  out.BeginObject();
  out.Key("dwg");
  WriteText(out, tag.Dwg);
  out.Key("layout");
  WriteText(out, tag.Layout);
  out.Key("dwgSha256");
  WriteText(out, tag.DwgSha256);
  out.Key("rotate").Int(tag.Rotate);
  out.Key("stampedUtc").DateTime(tag.StampedUtc);
  out.Key("dwgUnc");
  WriteText(out, tag.DwgUnc);
  out.Key("dwgRel");
  WriteText(out, tag.DwgRel);
  out.Key("pathMode").String(tag.PathMode);
  out.EndObject();
}

void Program::WriteJson(text::JsonWriter& out, const PgnCfgJson& settings) {
  out.BeginObject();
  out.Key("format").String(settings.Format);
  out.Key("startPage").Int(settings.StartPage);
  out.Key("startNum").Int(settings.StartNum);
  out.Key("sizePt").Int(settings.SizePt);
  out.Key("bold").Bool(settings.Bold);
  out.Key("pos").String(settings.Pos);
  out.Key("font").String(settings.Font);
  out.Key("shape");
  WriteText(out, settings.Shape);
  out.EndObject();
}

void WriteJson(text::JsonWriter& out, const StatusDocJson& doc) {
  out.BeginObject();
  out.Key("index").Int(doc.Index);
  out.Key("dwg").String(doc.Dwg);
  out.Key("pages").Int(doc.Pages);
  out.Key("state").String(doc.State);
  out.Key("name").String(doc.Name);
  out.Key("firstPage").Int(doc.FirstPage);
  out.Key("layouts");
  WriteTexts(out, doc.Layouts);
  out.Key("rotate").Int(doc.Rotate);
  out.Key("pathMode").String(doc.PathMode);
  out.Key("dwgRel").String(doc.DwgRel);
  out.Key("canRel").Bool(doc.CanRel);
  out.Key("inBinderFolder").Bool(doc.InBinderFolder);
  out.EndObject();
}

void WriteJson(text::JsonWriter& out, const StatusJson& status) {
  out.BeginObject();
  out.Key("binder").String(status.Binder);
  out.Key("locked").Bool(status.Locked);
  out.Key("docs").BeginArray();
  for (const StatusDocJson& doc : status.Docs) WriteJson(out, doc);
  out.EndArray();
  // The stored page-number tree is written as it is. A default JsonValue, as in the status test,
  // comes out as null.
  out.Key("pagenum").Value(status.PageNum);
  out.Key("interrupted").Bool(status.Interrupted);
  out.Key("hasBackup").Bool(status.HasBackup);
  out.Key("backupAt").String(status.BackupAt);
  out.Key("pgnStale").Bool(status.PgnStale);
  out.Key("running").Bool(status.Running);
  out.Key("runningBy").String(status.RunningBy);
  out.EndObject();
}

void Program::WriteJson(text::JsonWriter& out, const DiffPageJson& page) {
  out.BeginObject();
  out.Key("layout").String(page.Layout);
  out.Key("kind").String(page.Kind);
  out.Key("old").String(page.Old);
  out.Key("new").String(page.New);
  out.Key("diff").String(page.Diff);
  // In the tests, 100 is written as 100 and 3.5 as 3.5, and a NaN makes the write throw
  // std::domain_error.
  out.Key("changedPercent").Double(page.ChangedPercent);
  out.Key("identical").Bool(page.Identical);
  out.EndObject();
}

void Program::WriteJson(text::JsonWriter& out, const DiffJson& diff) {
  out.BeginObject();
  out.Key("doc").Int(diff.Doc);
  out.Key("dwg").String(diff.Dwg);
  out.Key("samePaper").Bool(diff.SamePaper);
  out.Key("pages").BeginArray();
  for (const Program::DiffPageJson& page : diff.Pages) WriteJson(out, page);
  out.EndArray();
  out.Key("evidence").String(diff.Evidence);
  out.EndObject();
}

// The writer is built with false and writes the whole tree, keeping the tree's own member order
// and number text.
std::string Program::RelaxedJson(const text::JsonValue& tree) {
  text::JsonWriter out(false);
  out.Value(tree);
  return out.Text();
}

}  // namespace folioset
