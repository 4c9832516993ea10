/*
 * ReadCacheJson parses the text into a tree, then builds a CacheJson by looking up each known
 * member by name. Unknown members are never looked at. Each member is read with a typed helper
 * that throws text::JsonError naming the member's path when the value's type does not fit. A
 * missing member takes its default. A null member is read as empty text or an absent list or map,
 * but a null integer or date-time is refused.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folioset/core/json/app_json.h"
#include "text/datetime.h"

namespace folioset {

namespace {

using text::JsonValue;

// The tree keeps no positions, so a value of the wrong type is reported at 0:0
// with the member's path in the message.
[[noreturn]] void WrongType(std::string_view path, std::string_view type) {
  throw text::JsonError("The JSON value at $." + std::string(path) + " could not be converted to " +
                            std::string(type) + ".",
                        0, 0);
}

// null is accepted for text and read as the empty text.
std::string ReadText(const JsonValue& value, std::string_view path) {
  if (value.IsNull()) return {};
  if (!value.IsString()) WrongType(path, "a string");
  return value.AsString();
}

std::int32_t ReadInt32(const JsonValue& value, std::string_view path) {
  // AsInt32 gives nothing for a number that is not an exact 32-bit integer. The tests refuse 3.0,
  // 3e0, 2147483648 and 1e400 for doc.
  std::optional<std::int32_t> number = value.IsNumber() ? value.AsInt32() : std::nullopt;
  if (!number) WrongType(path, "a 32-bit integer");
  return *number;
}

text::Ticks ReadDateTime(const JsonValue& value, std::string_view path) {
  // Only a string that ParseIso accepts can be read here, so null and "yesterday" are both
  // refused.
  std::optional<text::Ticks> ticks = value.IsString() ? text::ParseIso(value.AsString()) : std::nullopt;
  if (!ticks) WrongType(path, "a date-time");
  return *ticks;
}

// A member that is missing and a member that is null both give nullopt. Inside the array, each
// null item is read as "".
std::optional<std::vector<std::string>> ReadTexts(const JsonValue* value, std::string_view path) {
  if (!value || value->IsNull()) return std::nullopt;
  if (!value->IsArray()) WrongType(path, "an array of strings");
  std::vector<std::string> items;
  // Every item reports the array's own path, with no index.
  for (const JsonValue& item : value->Items()) items.push_back(ReadText(item, path));
  return items;
}

// A key given twice keeps its first place and its last value.
template <typename Value, typename ReadValue>
std::optional<std::vector<std::pair<std::string, Value>>> ReadMap(const JsonValue* value, std::string_view path,
                                                                  ReadValue read) {
  if (!value || value->IsNull()) return std::nullopt;
  if (!value->IsObject()) WrongType(path, "an object");
  std::vector<std::pair<std::string, Value>> map;
  for (const auto& [key, item] : value->Members()) {
    // A map entry's path is the map's path joined to its key, for example rotates.L1.
    std::string itemPath = std::string(path) + "." + key;
    Value v = read(item, itemPath);
    auto same = [&](const auto& entry) { return entry.first == key; };
    // Each key is found by a linear search. For example, {"doc":"01","p1":"02","doc":"09"} gives
    // [doc:09, p1:02].
    if (auto it = std::find_if(map.begin(), map.end(), same); it != map.end()) {
      it->second = std::move(v);
    } else {
      map.emplace_back(key, std::move(v));
    }
  }
  return map;
}

}  // namespace

std::optional<BuiltCache::CacheJson> BuiltCache::ReadCacheJson(std::string_view text) {
  JsonValue root = text::ParseJson(text);
  // The literal null is the only valid text that gives no record. Parse errors have already been
  // thrown by ParseJson.
  if (root.IsNull()) return std::nullopt;
  if (!root.IsObject()) WrongType("", "the cache metadata (an object)");

  // Missing text, "pathMode" included, is the empty text.
  auto textMember = [&](std::string_view name) {
    const JsonValue* v = root.Find(name);
    return v ? ReadText(*v, name) : std::string();
  };
  auto int32 = [&](std::string_view name) {
    const JsonValue* v = root.Find(name);
    // A missing integer reads as 0, but a null one reaches ReadInt32 and is refused.
    return v ? ReadInt32(*v, name) : 0;
  };
  // A missing builtUtc reads as 0, but a null one reaches ReadDateTime and is refused.
  const JsonValue* builtUtc = root.Find("builtUtc");

  // The braced values follow the order in which CacheJson declares its members, so this list must
  // change whenever that order does.
  return BuiltCache::CacheJson{
      textMember("binder"),
      int32("doc"),
      textMember("dwg"),
      textMember("dwgSha256"),
      ReadTexts(root.Find("selection"), "selection"),
      ReadMap<std::int32_t>(root.Find("rotates"), "rotates", ReadInt32),
      ReadTexts(root.Find("pages"), "pages"),
      builtUtc ? ReadDateTime(*builtUtc, "builtUtc") : 0,
      textMember("pathMode"),
      ReadMap<std::string>(root.Find("hashes"), "hashes", ReadText),
  };
}

}  // namespace folioset
