#pragma once
// Whole-file copies for the guard's side files, each read and written through
// the one open it was judged on: made fresh beside their place and moved in,
// so that a copy is at its place complete or not at all, and a name swapped
// for a link, a pipe or another file between two steps is refused rather
// than trusted. Failures throw platform::PlatformError.
#include <cstdint>
#include <string>

#include "platform/file.h"

namespace folioset::WholeCopy {

struct Lengths {
  std::int64_t copied = 0, source = 0;
  bool Whole() const { return copied == source; }
};

// A side file opened for reading without following a link or waiting for a
// pipe, and refused (ErrorKind::LinkOrSpecialFile) unless it is a plain file
// of one name; others may go on reading, writing, moving or deleting it.
platform::File OpenSide(const std::string& path);
// The binder itself, opened for reading as the copy's source.
platform::File OpenBinder(const std::string& path);

// A copy on its way: made at a temporary name, open, with its digest.
struct Copy {
  platform::File file;
  Lengths lengths;
  std::string sha256;
};
// What `from` holds from its start, copied to `temp` made anew: whatever has
// that name (an older copy, a link) goes first and is never written through.
// A copy cut short comes back with its lengths and is gone from `temp`.
Copy ToTemp(platform::File& from, const std::string& temp);
// Moves the copy from `temp` onto `to` in one step, a reader that has `to`
// open for a moment waited for; refused when `to` then holds another file,
// which goes back to `temp`. The copy is gone, through its own open, when the
// move cannot be made.
void PutInPlace(Copy& copy, const std::string& temp, const std::string& to);
// Both: a copy of what `from` holds that appears at `to` whole or not at
// all. Gives its digest.
std::string Make(platform::File& from, const std::string& to, const std::string& temp);
// Moves the side file `from`, opened as `moving`, onto `to` in one step, as
// PutInPlace; `from` stays where it is when it cannot be moved.
void MoveOnto(platform::File& moving, const std::string& from, const std::string& to);
// The same, the side file opened here.
void MoveOnto(const std::string& from, const std::string& to);

// The SHA-256 of all the open file's bytes.
std::string Digest(platform::File& file);
// The side file is there, is a plain file that can be read, and has that
// digest: a file that cannot be read is never taken for a copy it may not be.
bool HasDigest(const std::string& path, const std::string& digest);

}  // namespace folioset::WholeCopy
