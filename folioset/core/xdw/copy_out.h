#pragma once
// One document of a binder written out as a document file of its own, for
// the commands that read, turn, split or rebuild it apart from the binder.
#include <string>

#include "folioset/core/xdw/types.h"

namespace folioset::Xdw {

// Document `position` of the open binder written to `path`; the error of
// Check under "XDW_GetDocumentFromBinderW" on failure.
void CopyDocumentOut(Handle binder, int position, const std::string& path);
// The same through a read-only handle of its own, closed again on every path.
void CopyDocumentOut(const std::string& binder, int position, const std::string& path);

}  // namespace folioset::Xdw
