#include "folioset/core/guard/whole_copy.h"

#include "folioset/core/sharing_patience.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "shared/file_sha256.h"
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

void MoveOnto(const std::string& from, const std::string& to) {
  SharingPatience patience;
  for (;;) {
    try {
      platform::MoveReplace(from, to);
      return;
    } catch (const platform::PlatformError& e) {
      bool held = e.Kind() == platform::ErrorKind::SharingViolation || e.Kind() == platform::ErrorKind::AccessDenied;
      if (held && !platform::DirectoryExists(to) && patience.Again()) continue;
      throw;
    }
  }
}

void PutInPlace(const std::string& temp, const std::string& to) {
  auto unplaced = shared::ScopedRemoval::File(temp);
  MoveOnto(temp, to);
  unplaced.Keep();
}

void Make(const std::string& from, const std::string& to, const std::string& temp) {
  if (!ToTemp(from, temp).Whole())
    throw platform::PlatformError(platform::ErrorKind::Other, "コピーが途中で切れました: " + to);
  PutInPlace(temp, to);
}

std::string Digest(const std::string& path) {
  platform::File file =
      platform::File::Open(path, platform::Access::Read, platform::Share::All, platform::Disposition::OpenExisting);
  return shared::Sha256(file);
}

bool HasDigest(const std::string& path, const std::string& digest) {
  if (digest.empty() || !platform::FileExists(path)) return false;
  try {
    return Digest(path) == digest;
  } catch (const platform::PlatformError&) {
    return false;
  }
}

}  // namespace folioset::WholeCopy
