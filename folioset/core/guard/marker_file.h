#pragma once
// The run marker as a file: held open by the running command with read
// sharing only, its record rewritten in place; and read back by others while
// it may be held.
#include <optional>
#include <string>

#include "platform/file.h"

namespace folioset {

class MarkerFile {
 public:
  MarkerFile() = default;
  explicit MarkerFile(platform::File held);

  bool IsOpen() const { return file_.IsOpen(); }
  // What the marker held when it was taken; none when it cannot be read.
  std::optional<std::string> ReadFound();
  // Puts `record` in place of the last one in one write of one length: a
  // shorter record is padded with spaces (white space around JSON), and the
  // padding is cut only after that write, so a death at any moment leaves
  // one whole record.
  // Throws platform::PlatformError.
  void Save(const std::string& record);
  void Close() noexcept;
  // Deletes the marker while it is still held; false (closed) when it stays.
  bool DeleteAndClose() noexcept;

 private:
  platform::File file_;
};

// The marker at `path` opened beside a holder, for reading only: never
// through a link, never waiting on a pipe, and only a plain file of one
// name. Throws platform::PlatformError.
platform::File OpenMarkerToRead(const std::string& path);
// What the open marker holds from its start; none when it cannot be read or
// is larger than any record.
std::optional<std::string> ReadMarker(platform::File& marker);

}  // namespace folioset
