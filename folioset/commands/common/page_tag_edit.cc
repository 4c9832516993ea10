/*
 * Reads and writes a page's source-tag attribute; each call goes through Xdw::Check under a label
 * naming the page, and an absent attribute reads as nothing rather than as empty bytes.
 */
#include "folioset/commands/common/page_tag_edit.h"

#include "folioset/core/tags/attribute_names.h"
#include "folioset/core/xdw/attributes.h"
#include "folioset/core/xdw/xdw.h"

namespace folioset::Program {

std::optional<std::string> ReadTagBytes(Xdw::Handle handle, int page) {
  Xdw::AttributeRead read = Xdw::ReadPageAttribute(handle, page, kSrcTagAttribute);
  // Checked before Present, so a failed read is never taken for a page without a tag.
  Xdw::Check(read.Result, "XDW_GetPageUserAttribute(p" + std::to_string(page) + ")");
  if (!read.Present()) return std::nullopt;
  return read.Bytes;
}

void WriteTagBytes(Xdw::Handle handle, int page, const std::string& bytes) {
  Xdw::Check(Xdw::XDW_SetPageUserAttribute(handle, page, kSrcTagAttribute, bytes.data(), int(bytes.size()), nullptr),
             "XDW_SetPageUserAttribute(p" + std::to_string(page) + ")");
}

}  // namespace folioset::Program
