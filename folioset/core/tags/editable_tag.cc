#include "folioset/core/tags/editable_tag.h"

#include "folioset/core/operation_error.h"
#include "folioset/core/tags/src_tag.h"
#include "folioset/core/xdw/xdw.h"

namespace folioset::Program {

std::optional<std::string> ReadTagBytes(Xdw::Handle handle, int page) {
  int size = Xdw::XDW_GetPageUserAttribute(handle, page, kSrcTagAttribute, nullptr, 0, nullptr);
  if (size <= 0) return std::nullopt;
  std::string bytes(std::size_t(size), '\0');
  if (Xdw::XDW_GetPageUserAttribute(handle, page, kSrcTagAttribute, bytes.data(), size, nullptr) < 0)
    return std::nullopt;
  return bytes;
}

void WriteTagBytes(Xdw::Handle handle, int page, const std::string& bytes) {
  Xdw::Check(Xdw::XDW_SetPageUserAttribute(handle, page, kSrcTagAttribute, bytes.data(), int(bytes.size()), nullptr),
             "XDW_SetPageUserAttribute(p" + std::to_string(page) + ")");
}

std::optional<text::JsonValue> EditableTag(Xdw::Handle handle, int page, TagPolicy policy) {
  if (policy == TagPolicy::ObjectOrEmpty &&
      Xdw::XDW_GetPageUserAttribute(handle, page, kSrcTagAttribute, nullptr, 0, nullptr) <= 0)
    return text::JsonValue::Object();
  std::optional<std::string> bytes = ReadTagBytes(handle, page);
  if (!bytes) return std::nullopt;
  if (policy == TagPolicy::AsStored) {
    try {
      return text::ParseJson(*bytes);
    } catch (const text::JsonError&) {
      return text::JsonValue();
    }
  }
  const std::string what =
      "p" + std::to_string(page) + " の " + kSrcTagAttribute + " が JSON のオブジェクトとして読めません";
  text::JsonValue tag;
  try {
    tag = text::ParseJson(*bytes);
  } catch (const text::JsonError& e) {
    throw OperationError(what + ": " + e.what());
  }
  if (!tag.IsObject()) throw OperationError(what + "。");
  return tag;
}

}  // namespace folioset::Program
