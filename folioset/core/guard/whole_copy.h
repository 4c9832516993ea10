#pragma once
// Whole-file copies for the guard's side files: made fresh beside their place
// and moved in, so that a copy is at its place complete or not at all.
// Failures throw platform::PlatformError.
#include <cstdint>
#include <string>

namespace folioset::WholeCopy {

struct Lengths {
  std::int64_t copied = 0, source = 0;
  bool Whole() const { return copied == source; }
};

// `from` copied to `temp`, made anew: whatever has that name (an older copy,
// a link) goes first and is never written through. On failure, or when the
// copy's length is not the source's, the temporary is gone.
Lengths ToTemp(const std::string& from, const std::string& temp);
// Moves `from` onto `to` in one step; a reader that has `to` open for a
// moment is waited for. `from` stays where it is when it cannot be moved.
void MoveOnto(const std::string& from, const std::string& to);
// The same for a copy on its way: the temporary is gone when it cannot be put
// in place.
void PutInPlace(const std::string& temp, const std::string& to);
// Both: a copy that appears at `to` whole or not at all.
void Make(const std::string& from, const std::string& to, const std::string& temp);

// The SHA-256 of the file's bytes, read beside any other reader or writer.
std::string Digest(const std::string& path);
// The file is there, can be read, and has that digest: a file that cannot be
// read is never taken for a copy it may not be.
bool HasDigest(const std::string& path, const std::string& digest);

}  // namespace folioset::WholeCopy
