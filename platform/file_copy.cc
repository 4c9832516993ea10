/*
 * CopyIntoNewFile passes the hook once as a compound copy, creates the target while refusing
 * links, streams the source in 64 KiB blocks, and deletes the target if anything throws.
 */
#include <vector>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/file_steps.h"

namespace platform {

File CopyIntoNewFile(File& from, const std::string& to) {
  CompoundFileStep step(FileStep::Copy, to);
  const bool cutShort = CopyCutShort();
  File copy = File::OpenRefusingLinks(to, Access::ReadWrite, Share::Read | Share::Delete, Disposition::CreateNew,
                                      /*deletable=*/true);
  try {
    std::vector<char> buffer(1 << 16);
    while (std::size_t n = from.Read(buffer.data(), buffer.size())) copy.Write(buffer.data(), n);
    if (cutShort) {
      // Keeps half of what was written: 10 bytes become 5, and the position stays at the cut.
      copy.Seek(copy.Size() / 2);
      copy.Truncate();
    }
    copy.SetLastWriteTimeUtc(from.LastWriteTimeUtc());
    copy.Flush();
  } catch (...) {
    copy.DeleteAndClose();
    throw;
  }
  return copy;
}

}  // namespace platform
