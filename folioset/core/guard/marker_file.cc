/*
 * Reads and rewrites the run marker file. A MarkerFile wraps the platform::File that the running
 * command holds, and Save overwrites the record in place. ReadMarker lets other processes read the
 * record from its start while the file may still be held. Reading is capped, so a file that has
 * grown past any record's size reads as none instead of being taken whole.
 */
#include "folioset/core/guard/marker_file.h"

#include <utility>

#include "platform/error.h"

namespace folioset {
namespace {

// A marker larger than any owner record is not one.
constexpr std::size_t kMaxMarkerBytes = 64 * 1024;

// Reads in 4096-byte chunks until Read returns 0. The cap is checked after each append, so a file
// of exactly 65536 bytes comes back whole, while one of 65537 bytes gives none.
std::optional<std::string> ReadToEnd(platform::File& file) {
  std::string bytes;
  char buffer[4096];
  while (std::size_t n = file.Read(buffer, sizeof buffer)) {
    bytes.append(buffer, n);
    if (bytes.size() > kMaxMarkerBytes) return std::nullopt;
  }
  return bytes;
}

}  // namespace

MarkerFile::MarkerFile(platform::File held) : file_(std::move(held)) {}

std::optional<std::string> MarkerFile::ReadFound() { return ReadMarker(file_); }

void MarkerFile::Save(const std::string& record) {
  std::string bytes = record;
  // A shorter record is padded out to the file's current length. For example, a 120-byte record
  // over a 200-byte file gets 80 spaces, so the single write covers every old byte.
  const std::size_t length = std::size_t(file_.Size());
  if (bytes.size() < length) bytes.append(length - bytes.size(), ' ');
  file_.Seek(0);
  file_.Write(bytes);
  file_.Flush();
  // No padding was added when the record is at least as long as the file, so there is nothing to
  // cut.
  if (record.size() == bytes.size()) return;
  // Only once the whole record is there may the padding go.
  file_.Seek(std::int64_t(record.size()));
  file_.Truncate();
  file_.Flush();
}

void MarkerFile::Close() noexcept {
  // Close is noexcept, so any failure to close is swallowed here.
  try {
    file_.Close();
  } catch (...) {
  }
}

bool MarkerFile::DeleteAndClose() noexcept { return file_.DeleteAndClose(); }

platform::File OpenMarkerToRead(const std::string& path) {
  return platform::File::OpenRefusingLinks(path, platform::Access::Read, platform::Share::All,
                                           platform::Disposition::OpenExisting);
}

// Seeking to 0 first makes the read start at the record's beginning even after earlier reads or
// writes. A platform error becomes none, just as an oversized marker does.
std::optional<std::string> ReadMarker(platform::File& marker) {
  try {
    marker.Seek(0);
    return ReadToEnd(marker);
  } catch (const platform::PlatformError&) {
    return std::nullopt;
  }
}

}  // namespace folioset
