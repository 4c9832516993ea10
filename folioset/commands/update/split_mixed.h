#pragma once
// Splitting a binder document whose pages come from several sources (hand-
// added pages, other drawings) into one document per run of one source, so
// that rebuilding a drawing's document loses nothing.
#include <string>

#include "folioset/core/tags/binder_docs.h"

namespace folioset::Program {

// `doc` must come from a reading in which its Index is still its position.
// Writes the binder once (through OpenBinderForWrite) when there are two runs
// or more, and prints one line; otherwise changes nothing and prints nothing.
// Work files go into `folder`. Operation errors of the DocuWorks calls pass to
// the caller; every handle is closed.
void SplitMixedDocument(const std::string& binder, const BinderDoc& doc, const std::string& folder);

}  // namespace folioset::Program
