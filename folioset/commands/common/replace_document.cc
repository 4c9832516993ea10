/*
 * Swaps one document of an open binder for a list of files, each inserted and then named, with
 * every call checked under its API name plus the note. The save variant does this at one position
 * and then saves.
 */
#include "folioset/commands/common/replace_document.h"

#include "folioset/core/build/create_binder.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/xdw/xdw.h"

namespace folioset::commands {

void ReplaceDocument(Xdw::Handle binder, int from, int to, const std::vector<NamedFile>& files,
                     const std::string& note) {
  Xdw::Check(Xdw::XDW_DeleteDocumentInBinder(binder, from, nullptr), "XDW_DeleteDocumentInBinder" + note);
  // Files go in one after another from `to`, so they keep list order: with to = 3 and two files,
  // they land at 3 and 4.
  int position = to;
  for (const NamedFile& file : files) {
    Xdw::Check(Xdw::InsertDocument(binder, position, Program::FileNamedAs(file.Path, file.Name)),
               "XDW_InsertDocumentToBinder" + note);
    Program::SetDocName(binder, position, file.Name, "XDW_SetDocumentNameInBinderW" + note);
    ++position;
  }
}

void ReplaceDocumentAndSave(Xdw::Handle binder, int position, const std::vector<NamedFile>& files,
                            const std::string& note, const std::string& saveLabel) {
  ReplaceDocument(binder, position, position, files, note);
  Program::SaveBinder(binder, saveLabel);
}

}  // namespace folioset::commands
