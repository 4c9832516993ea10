#include "platform/error.h"
#include "platform/file.h"

namespace platform {

// An open that may create looks for an existing file first and creates only
// as "create new", which refuses whatever has the name, a dangling link
// included: nothing is ever made through a link, at its target.
File File::OpenRefusingLinks(const std::string& path, Access access, Share share, Disposition disposition,
                             bool deletable) {
  if (disposition == Disposition::OpenExisting || disposition == Disposition::CreateNew)
    return OpenWith(path, access, share, disposition, deletable, Takes::PlainFileOfOneName);
  // Twice, for a file made or deleted by another opener in between.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      File file = OpenWith(path, access, share, Disposition::OpenExisting, deletable, Takes::PlainFileOfOneName);
      if (disposition == Disposition::CreateAlways) {
        file.Seek(0);
        file.Truncate();
      }
      return file;
    } catch (const PlatformError& e) {
      if (e.Kind() != ErrorKind::NotFound) throw;
    }
    try {
      return OpenWith(path, access, share, Disposition::CreateNew, deletable, Takes::PlainFileOfOneName);
    } catch (const PlatformError& e) {
      if (!IsAlreadyExistsCode(e.Code())) throw;
    }
  }
  // A name that is there to create against but never there to open: a link
  // that leads nowhere.
  throw LinkOrSpecialFileError(path);
}

}  // namespace platform
