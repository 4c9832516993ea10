#include "folioset/core/tags/src_tag.h"

#include <string>

#include "folioset/core/xdw/api.h"

namespace folioset::Program {
namespace {

// False when the member is there with a type other than string or null.
bool TakeText(const text::JsonValue& root, const char* name, std::optional<std::string>& into) {
  const text::JsonValue* v = root.Find(name);
  if (!v || v->IsNull()) return true;
  if (!v->IsString()) return false;
  into = v->AsString();
  return true;
}

}  // namespace

TagValues ReadTagBody(const text::JsonValue& root) {
  if (!root.IsObject()) return {};
  TagValues tag;
  if (!TakeText(root, "dwg", tag.Dwg) || !TakeText(root, "dwgSha256", tag.DwgSha256) ||
      !TakeText(root, "layout", tag.Layout) || !TakeText(root, "dwgUnc", tag.DwgUnc) ||
      !TakeText(root, "dwgRel", tag.DwgRel) || !TakeText(root, "pathMode", tag.PathMode)) {
    return {};
  }
  if (const text::JsonValue* rotate = root.Find("rotate")) {
    std::optional<std::int32_t> degrees = rotate->IsNumber() ? rotate->AsInt32() : std::nullopt;
    if (!degrees) return {};
    tag.Rotate = *degrees;
  }
  return tag;
}

TagValues ReadTagFull(Xdw::Handle handle, int page) {
  int size = Xdw::XDW_GetPageUserAttribute(handle, page, kSrcTagAttribute, nullptr, 0, nullptr);
  if (size <= 0) return {};
  std::string bytes(std::size_t(size), '\0');
  if (Xdw::XDW_GetPageUserAttribute(handle, page, kSrcTagAttribute, bytes.data(), size, nullptr) < 0) return {};
  try {
    return ReadTagBody(text::ParseJson(bytes));
  } catch (const text::JsonError&) {
    return {};
  }
}

Tag ReadTag(Xdw::Handle handle, int page) {
  TagValues full = ReadTagFull(handle, page);
  return {full.Dwg, full.DwgSha256, full.Layout, full.Rotate};
}

}  // namespace folioset::Program
