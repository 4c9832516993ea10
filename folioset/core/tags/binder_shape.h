#pragma once
// The shape fingerprint of a binder: its documents' names and page counts, and
// nothing else, so that it changes when documents are renamed, added, removed,
// moved or change their page count, and not when pages are edited.
#include <string>

#include "folioset/core/xdw/types.h"

namespace folioset::Program {

// "<name length in UTF-16 units>:<name>:<pages>" per document, joined with "|";
// a count that cannot be read is -1, a name that cannot be read is empty. ""
// for a binder without documents. OperationError when the binder's own
// information cannot be read.
std::string BinderShape(Xdw::Handle binder);
// The same for recording it: a count or name that cannot be read is the error
// of Xdw::Check naming the call, never -1 or empty.
std::string BinderShapeStrict(Xdw::Handle binder);

}  // namespace folioset::Program
