/*
 * Writes a page's source-tag bytes, and reads them back as a JSON tree under one of two policies.
 */
#include "folioset/core/tags/editable_tag.h"

#include "folioset/core/operation_error.h"
#include "folioset/core/tags/src_tag.h"
#include "folioset/core/xdw/attributes.h"
#include "folioset/core/xdw/xdw.h"

namespace folioset::Program {

void WriteTagBytes(Xdw::Handle handle, int page, const std::string& bytes) {
  Xdw::Check(Xdw::XDW_SetPageUserAttribute(handle, page, kSrcTagAttribute, bytes.data(), int(bytes.size()), nullptr),
             "XDW_SetPageUserAttribute(p" + std::to_string(page) + ")");
}

std::optional<text::JsonValue> EditableTag(Xdw::Handle handle, int page, TagPolicy policy) {
  // The read uses Throws, so that a failed read never looks like a page without a tag.
  std::optional<std::string> bytes = ReadTagBytes(handle, page, FailedRead::Throws);
  if (!bytes) return policy == TagPolicy::ObjectOrEmpty ? std::optional(text::JsonValue::Object()) : std::nullopt;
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
    // The parser's message follows a colon here, while a parsed value that is not an object
    // instead ends the message with 。, as the tests expect.
    throw OperationError(what + ": " + e.what());
  }
  if (!tag.IsObject()) throw OperationError(what + "。");
  return tag;
}

}  // namespace folioset::Program
