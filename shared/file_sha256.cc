/*
 * Hashes a file's bytes with platform::Sha256Digest and renders the digest as upper-case
 * hexadecimal. The input is either a path that it opens itself or a File the caller already holds.
 */
#include "shared/file_sha256.h"

#include "platform/file.h"
#include "platform/sha256.h"

namespace shared {

namespace {
constexpr std::size_t kBufferSize = 4096;
}

// The path form opens the file with read sharing only, hands it to the File form and closes it
// before returning the text.
std::string Sha256(const std::string& path) {
  platform::File file = platform::File::OpenRegularForReading(path, platform::Share::Read);
  std::string hex = Sha256(file);
  file.Close();
  return hex;
}

std::string Sha256(platform::File& file) {
  platform::Sha256Digest digest;
  // Fixed 4096-byte reads go on until Read returns 0: a 10000-byte file takes reads of 4096, 4096
  // and 1808, then a final 0.
  char buffer[kBufferSize];
  while (std::size_t got = file.Read(buffer, sizeof buffer)) digest.Update(buffer, got);

  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(64);
  // Each of the 32 digest bytes becomes two digits, high half first, so 0xBA gives "BA" and the
  // text is 64 long.
  for (std::uint8_t byte : digest.Finish()) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

}  // namespace shared
