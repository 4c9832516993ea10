#pragma once
// Putting rebuilt documents in the place of one document of a binder that is
// open for editing, under the names they are to carry.
#include <string>
#include <vector>

#include "folioset/core/xdw/types.h"

namespace folioset::commands {

struct NamedFile {
  std::string Path;
  std::string Name;
};

// Takes out document `from` and inserts the files from position `to` on, in
// order, each named. Every call is checked under its own name followed by
// `note` ("" or, say, "(分割)").
void ReplaceDocument(Xdw::Handle binder, int from, int to, const std::vector<NamedFile>& files,
                     const std::string& note);

// The same at one position, then the binder saved under `saveLabel`.
void ReplaceDocumentAndSave(Xdw::Handle binder, int position, const std::vector<NamedFile>& files,
                            const std::string& note, const std::string& saveLabel);

}  // namespace folioset::commands
