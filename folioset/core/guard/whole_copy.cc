#include "folioset/core/guard/whole_copy.h"

#include "folioset/core/sharing_patience.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "shared/scoped_removal.h"

namespace folioset::WholeCopy {

Lengths ToTemp(const std::string& from, const std::string& temp) {
  platform::DeleteFile(temp);
  auto partial = shared::ScopedRemoval::File(temp);
  platform::CopyFileNoOverwrite(from, temp);
  Lengths lengths{platform::FileSize(temp), platform::FileSize(from)};
  if (lengths.Whole()) partial.Keep();
  return lengths;
}

void PutInPlace(const std::string& temp, const std::string& to) {
  auto unplaced = shared::ScopedRemoval::File(temp);
  SharingPatience patience;
  for (;;) {
    try {
      platform::MoveReplace(temp, to);
      unplaced.Keep();
      return;
    } catch (const platform::PlatformError& e) {
      bool held = e.Kind() == platform::ErrorKind::SharingViolation || e.Kind() == platform::ErrorKind::AccessDenied;
      if (held && !platform::DirectoryExists(to) && patience.Again()) continue;
      throw;
    }
  }
}

void Make(const std::string& from, const std::string& to, const std::string& temp) {
  if (!ToTemp(from, temp).Whole())
    throw platform::PlatformError(platform::ErrorKind::Other, "コピーが途中で切れました: " + to);
  PutInPlace(temp, to);
}

bool SameBytes(const std::string& a, const std::string& b) {
  if (!platform::FileExists(a) || !platform::FileExists(b)) return false;
  if (platform::FileSize(a) != platform::FileSize(b)) return false;
  platform::File fa = platform::File::Open(a, platform::Access::Read, platform::Share::All,
                                           platform::Disposition::OpenExisting);
  platform::File fb = platform::File::Open(b, platform::Access::Read, platform::Share::All,
                                           platform::Disposition::OpenExisting);
  std::string ba(1 << 16, '\0'), bb(1 << 16, '\0');
  for (;;) {
    std::size_t na = fa.Read(ba.data(), ba.size());
    std::size_t nb = 0;
    while (nb < na) {
      std::size_t n = fb.Read(bb.data() + nb, na - nb);
      if (n == 0) return false;
      nb += n;
    }
    if (na == 0) return fb.Read(bb.data(), 1) == 0;
    if (ba.compare(0, na, bb, 0, na) != 0) return false;
  }
}

bool SameBytesIfReadable(const std::string& a, const std::string& b) {
  try {
    return SameBytes(a, b);
  } catch (const platform::PlatformError&) {
    return false;
  }
}

}  // namespace folioset::WholeCopy
