#pragma once
// How Folioset turns its records into JSON: compact, members in declaration
// order under their fixed names, every member written (null as null), relaxed
// escaping. The cache metadata is the one record read back.
#include <optional>
#include <string>
#include <string_view>

#include "folioset/core/json/cache_json.h"
#include "folioset/core/json/diff_json.h"
#include "folioset/core/json/marker_json.h"
#include "folioset/core/json/pgn_cfg_json.h"
#include "folioset/core/json/src_tag_json.h"
#include "folioset/core/json/status_json.h"
#include "text/json.h"
#include "text/json_writer.h"
#include "text/record_json.h"

namespace folioset {

// Each writer sits in its record's namespace, where text::Json finds it.
void WriteJson(text::JsonWriter& out, const MarkerJson& marker);
void WriteJson(text::JsonWriter& out, const SrcTagJson& tag);
void WriteJson(text::JsonWriter& out, const StatusDocJson& doc);
void WriteJson(text::JsonWriter& out, const StatusJson& status);

namespace BuiltCache {

void WriteJson(text::JsonWriter& out, const CacheJson& cache);

// Nothing for the literal null. Throws text::JsonError, with the reader's
// message, for malformed text, a root that is not an object and a member of
// the wrong type; members it does not know are skipped.
std::optional<CacheJson> ReadCacheJson(std::string_view text);

}  // namespace BuiltCache

namespace Program {

void WriteJson(text::JsonWriter& out, const PgnCfgJson& settings);
void WriteJson(text::JsonWriter& out, const DiffPageJson& page);
void WriteJson(text::JsonWriter& out, const DiffJson& diff);

// The compact text, without a line end.
using text::Json;

// The bytes stored in a file or a DocuWorks attribute: UTF-8, no byte-order mark.
template <typename Record>
std::string JsonBytes(const Record& record) {
  return Json(record);
}

// An edited tree written back: its own member order and number text kept.
std::string RelaxedJson(const text::JsonValue& tree);

}  // namespace Program

}  // namespace folioset
