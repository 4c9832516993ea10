#pragma once
// "update": brings the documents of a binder in step with their drawings.
// Program::Update, the command's handler, is declared with the others in
// commands.h; these are its body and the loss test other code may ask.
#include <string>
#include <vector>

#include "folioset/core/build/build_document.h"
#include "folioset/core/tags/binder_docs.h"

namespace folioset::Program {

// The body of "update" on an existing binder (full path) with a fresh work
// folder; returns the exit code. Raised errors pass to the guard.
int UpdateCore(const std::vector<std::string>& args, const std::string& binder, const std::string& workDir);

// What the build lost of the document: with an empty selection the missing
// page count ("2 ページ分") when the build has fewer pages; otherwise the
// selected layouts, in selection order, that no built page carries, then
// each page without a recorded layout ("3 ページ目"), which no print brings back.
std::vector<std::string> LostLayouts(const BinderDoc& doc, const std::vector<std::string>& selection,
                                     const BuildResult& build);

}  // namespace folioset::Program
