#pragma once
// A new binder from built documents, and naming the documents of a binder.
#include <string>
#include <utility>
#include <vector>

#include "folioset/core/xdw/types.h"

namespace folioset::Program {

// Writes a new binder at `binder` holding the documents in list order, each a
// pair (built document, drawing) and named after the drawing's file name
// without extension, printing a line for each. An existing file there is
// replaced only when it is a binder that no other program holds open; the
// running guard makes its backup first. The new binder is written as
// "<binder>.building" and then put in place in one step. Throws
// OperationError (the refusals, every failing DocuWorks call).
void CreateBinder(const std::string& binder, const std::vector<std::pair<std::string, std::string>>& docs);

// Refuses, before anything is written, to replace what lies at `binder`: a
// binder that another program holds open, or a file that does not open as a
// DocuWorks binder at all. Nothing to refuse when there is no file.
void EnsureReplaceableBinder(const std::string& binder);

// Names the binder document at `position` (from 1). An empty name is left
// unset; a name too short to keep, or one that the API refuses as an invalid
// argument, too, with a warning unless the document carries that name
// already. Otherwise the Xdw::Check error of `label` on failure.
void SetDocName(Xdw::Handle binder, int position, const std::string& name, const std::string& label);

// The file to insert so that the document comes out under `name` even when
// SetDocName cannot set it: DocuWorks names an inserted document after its
// file. For a name of one character that a file may carry, a copy
// "<name>.xdw" in a folder of its own beside the document (made when
// missing), as long as the copy's path fits the ANSI code page as it is; for
// any other name, and when it does not fit, the document itself. Throws
// PlatformError.
std::string FileNamedAs(const std::string& document, const std::string& name);

}  // namespace folioset::Program
