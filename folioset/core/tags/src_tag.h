#pragma once
// Reading a page's source tag ("KORVEX_SRC") back. A tag that is missing or
// malformed in any way reads as no tag at all (every string none, rotation
// 0), never as part of one: the page then counts as added by hand. One that
// cannot be read is taken as the caller asks. The tag's record and its writer
// are SrcTagJson in json/.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "folioset/core/tags/attribute_names.h"
#include "folioset/core/xdw/failed_read.h"
#include "folioset/core/xdw/types.h"

namespace folioset::Program {

// Everything a tag records except its stamp ("stampedUtc" is never read).
struct TagValues {
  std::optional<std::string> Dwg;
  std::optional<std::string> DwgSha256;
  std::optional<std::string> Layout;
  std::optional<std::string> DwgUnc;
  std::optional<std::string> DwgRel;
  std::optional<std::string> PathMode;
  std::int32_t Rotate = 0;

  bool operator==(const TagValues&) const = default;
};

// What most readers need: the drawing, its digest, the layout, the rotation.
struct Tag {
  std::optional<std::string> Dwg;
  std::optional<std::string> DwgSha256;
  std::optional<std::string> Layout;
  std::int32_t Rotate = 0;

  bool operator==(const Tag&) const = default;
};

// The tag of one page: of a document, or of a binder with its binder-wide page
// number. Never throws for what the page holds; a read that fails is no tag,
// or the error of Xdw::Check with the label "XDW_GetPageUserAttribute(p<page>)".
TagValues ReadTagFull(Xdw::Handle handle, int page, FailedRead failed);
Tag ReadTag(Xdw::Handle handle, int page, FailedRead failed);
// The tag's bytes as stored; none when the page has no tag.
std::optional<std::string> ReadTagBytes(Xdw::Handle handle, int page, FailedRead failed);
// The one reading of a tag's stored bytes, for every reader of tags: none
// when they are no tag of ours (not JSON, not an object, a member of the
// wrong type); a member that is missing or null is none.
std::optional<TagValues> ParseTag(std::string_view bytes);

}  // namespace folioset::Program
