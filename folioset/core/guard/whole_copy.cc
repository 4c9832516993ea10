#include "folioset/core/guard/whole_copy.h"

#include "folioset/core/sharing_patience.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "shared/file_sha256.h"

namespace folioset::WholeCopy {
namespace {

using platform::Access, platform::Disposition, platform::Share;

// A reader that has `to` open for a moment is waited for.
void MovePatiently(const std::string& from, const std::string& to) {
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

// What another user put in place of the file before it moved is moved back
// where it was put, so that nothing is ever written over it, and refused.
void RequireMovedHere(const platform::File& moved, const std::string& from, const std::string& to) {
  if (moved.IsAt(to)) return;
  try {
    platform::MoveReplace(to, from);
  } catch (const platform::PlatformError&) {
    // Refused all the same; the name stays as the other user left it.
  }
  throw platform::LinkOrSpecialFileError(to);
}

}  // namespace

platform::File OpenSide(const std::string& path) {
  return platform::File::OpenRefusingLinks(path, Access::Read, Share::All, Disposition::OpenExisting);
}

platform::File OpenBinder(const std::string& path) {
  return platform::File::Open(path, Access::Read, Share::Read | Share::Delete, Disposition::OpenExisting);
}

Copy ToTemp(platform::File& from, const std::string& temp) {
  platform::DeleteFile(temp);
  from.Seek(0);
  Copy copy;
  copy.file = platform::CopyIntoNewFile(from, temp);
  copy.lengths = {copy.file.Size(), from.Size()};
  if (!copy.lengths.Whole()) {
    copy.file.DeleteAndClose();
    return copy;
  }
  copy.file.Seek(0);
  copy.sha256 = Digest(copy.file);
  return copy;
}

void PutInPlace(Copy& copy, const std::string& temp, const std::string& to) {
  try {
    MovePatiently(temp, to);
  } catch (...) {
    copy.file.DeleteAndClose();
    throw;
  }
  // A copy that another user moved away before it moved is theirs to see to.
  RequireMovedHere(copy.file, temp, to);
}

std::string Make(platform::File& from, const std::string& to, const std::string& temp) {
  Copy copy = ToTemp(from, temp);
  if (!copy.lengths.Whole())
    throw platform::PlatformError(platform::ErrorKind::Other, "コピーが途中で切れました: " + to);
  PutInPlace(copy, temp, to);
  return copy.sha256;
}

void MoveOnto(platform::File& moving, const std::string& from, const std::string& to) {
  MovePatiently(from, to);
  RequireMovedHere(moving, from, to);
}

void MoveOnto(const std::string& from, const std::string& to) {
  platform::File moving = OpenSide(from);
  MoveOnto(moving, from, to);
}

std::string Digest(platform::File& file) {
  file.Seek(0);
  return shared::Sha256(file);
}

bool HasDigest(const std::string& path, const std::string& digest) {
  if (digest.empty()) return false;
  try {
    platform::File file = OpenSide(path);
    return Digest(file) == digest;
  } catch (const platform::PlatformError&) {
    return false;
  }
}

}  // namespace folioset::WholeCopy
