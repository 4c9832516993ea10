/*
 * Reads a page's source-tag attribute and turns its JSON into TagValues. TagRead fetches the
 * attribute and runs Xdw::Check only when the caller asks it to throw. TagOf turns an absent or
 * unparseable attribute into the all-empty default. ParseTag turns JSON errors into none, and
 * TagBody rejects the whole tag when any known member has the wrong type, so no partial tag comes
 * out. ReadTag narrows the full values to Tag, and ReadTagBytes skips parsing altogether.
 */
#include "folioset/core/tags/src_tag.h"

#include <string>
#include <utility>

#include "folioset/core/xdw/attributes.h"
#include "folioset/core/xdw/xdw.h"
#include "text/json.h"

namespace folioset::Program {
namespace {

// False when the member is there with a type other than string or null.
bool TakeText(const text::JsonValue& root, const char* name, std::optional<std::string>& into) {
  const text::JsonValue* v = root.Find(name);
  // A missing member and a null one both leave the optional empty without rejecting the tag.
  if (!v || v->IsNull()) return true;
  if (!v->IsString()) return false;
  into = v->AsString();
  return true;
}

std::optional<TagValues> TagBody(const text::JsonValue& root) {
  if (!root.IsObject()) return std::nullopt;
  TagValues tag;
  // The short-circuit stops at the first bad member, and the whole tag is dropped rather than
  // keeping the members already taken.
  if (!TakeText(root, "dwg", tag.Dwg) || !TakeText(root, "dwgSha256", tag.DwgSha256) ||
      !TakeText(root, "layout", tag.Layout) || !TakeText(root, "dwgUnc", tag.DwgUnc) ||
      !TakeText(root, "dwgRel", tag.DwgRel) || !TakeText(root, "pathMode", tag.PathMode)) {
    return std::nullopt;
  }
  if (const text::JsonValue* rotate = root.Find("rotate")) {
    // A rotate member that is present must be a number that AsInt32 gives back. Null or any other
    // type rejects the tag, unlike the text members, while an absent rotate leaves 0.
    std::optional<std::int32_t> degrees = rotate->IsNumber() ? rotate->AsInt32() : std::nullopt;
    if (!degrees) return std::nullopt;
    tag.Rotate = *degrees;
  }
  return tag;
}

TagValues TagOf(const Xdw::AttributeRead& read) {
  if (!read.Present()) return {};
  // Unparseable bytes give the default values, the same as a page without the attribute.
  return ParseTag(read.Bytes).value_or(TagValues{});
}

Tag Short(const TagValues& full) { return {full.Dwg, full.DwgSha256, full.Layout, full.Rotate}; }

Xdw::AttributeRead TagRead(Xdw::Handle handle, int page, FailedRead failed) {
  Xdw::AttributeRead read = Xdw::ReadPageAttribute(handle, page, kSrcTagAttribute);
  // With ReadsAsNone a failed read is passed on unchecked, and each reader then gives its empty
  // result.
  if (failed == FailedRead::Throws) Xdw::Check(read.Result, "XDW_GetPageUserAttribute(p" + std::to_string(page) + ")");
  return read;
}

}  // namespace

std::optional<TagValues> ParseTag(std::string_view bytes) {
  try {
    return TagBody(text::ParseJson(bytes));
  } catch (const text::JsonError&) {
    return std::nullopt;
  }
}

TagValues ReadTagFull(Xdw::Handle handle, int page, FailedRead failed) { return TagOf(TagRead(handle, page, failed)); }

Tag ReadTag(Xdw::Handle handle, int page, FailedRead failed) { return Short(ReadTagFull(handle, page, failed)); }

std::optional<std::string> ReadTagBytes(Xdw::Handle handle, int page, FailedRead failed) {
  Xdw::AttributeRead read = TagRead(handle, page, failed);
  if (!read.Present()) return std::nullopt;
  // The bytes go back unparsed, so a malformed tag is still returned here.
  return std::move(read.Bytes);
}

}  // namespace folioset::Program
