#pragma once
// A page's source tag as the editing commands see it: the stored bytes, which
// they parse into an editable tree, change member by member and write back
// with Program::RelaxedJson, so that what an edit does not touch comes back as
// it was stored (member order and number text too).
#include <optional>
#include <string>

#include "folioset/core/xdw/types.h"
#include "text/json.h"

namespace folioset::Program {

// Stores the bytes as the page's tag; the error of Xdw::Check with the label
// "XDW_SetPageUserAttribute(p" + page + ")" on failure.
void WriteTagBytes(Xdw::Handle handle, int page, const std::string& bytes);

// How EditableTag takes what a page holds. Either way a read that fails is the
// error of Xdw::Check with the label "XDW_GetPageUserAttribute(p" + page + ")":
// an edit must not pass over a page it could not read.
enum class TagPolicy {
  // Nothing for a page without a tag; bytes that are not JSON give a null tree,
  // and what is not an object is for the caller to judge.
  AsStored,
  // An empty object for a page without a tag; bytes that are not a JSON object
  // are refused with OperationError "p<page> の KORVEX_SRC が JSON のオブジェクトとして読めません".
  ObjectOrEmpty,
};

std::optional<text::JsonValue> EditableTag(Xdw::Handle handle, int page, TagPolicy policy);

}  // namespace folioset::Program
