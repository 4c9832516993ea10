#pragma once
// The shape fingerprint of a binder: its documents' names and page counts, and
// nothing else, so that it changes when documents are renamed, added, removed,
// moved or change their page count, and not when pages are edited.
#include <string>

#include "folioset/core/xdw/failed_read.h"
#include "folioset/core/xdw/types.h"

namespace folioset::Program {

// "<name length in UTF-16 units>:<name>:<pages>" per document, joined with "|";
// "" for a binder without documents. A count that cannot be read is -1 and a
// name that cannot be read is empty, or, for recording the shape, the error of
// Xdw::Check naming the call. OperationError when the binder's own
// information cannot be read.
std::string BinderShape(Xdw::Handle binder, FailedRead failed);

}  // namespace folioset::Program
