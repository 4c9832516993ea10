/*
 * Reads and writes whole files through the platform layer. Writing goes to a uniquely named
 * temporary file that is then moved over the target, or moved only if the target is absent,
 * depending on Existing.
 */
#include "standins/xdwapi/format/file_io.h"

#include "platform/error.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/system.h"
#include "standins/xdwapi/format/codec.h"

namespace xdwformat {

std::string ReadFileBytes(const std::string& path) { return platform::ReadAllBytes(path); }

void WriteFileBytes(const std::string& path, const std::string& bytes, Existing existing) {
  // A fresh GUID fragment in the temporary name keeps concurrent writers to the same target from
  // sharing one file.
  const std::string temp = path + "." + platform::NewGuid().substr(0, 12) + ".tmp";
  try {
    {
      // CreateNew never opens an existing file. The inner scope closes the file before it is
      // moved.
      platform::File f = platform::File::Open(temp, platform::Access::Write, platform::Share::None,
                                              platform::Disposition::CreateNew);
      f.Write(bytes);
      f.Flush();
    }
    if (existing == Existing::Replace)
      platform::MoveReplace(temp, path);
    else
      platform::MoveNoOverwrite(temp, path);
  } catch (...) {
    // A failure to delete is swallowed, so the caller sees the original error.
    try {
      platform::DeleteFile(temp);
    } catch (...) {
    }
    throw;
  }
}

std::optional<Content> ReadFile(const std::string& path, std::string* why) {
  return Decode(ReadFileBytes(path), why);
}

void WriteFile(const std::string& path, const Content& content, Existing existing) {
  // Checking up front gives the Other-kind error before any temporary file is made.
  if (existing == Existing::Refuse && platform::Exists(path))
    throw platform::PlatformError(platform::ErrorKind::Other, "the file exists: " + path);
  WriteFileBytes(path, Encode(content), existing);
}

}  // namespace xdwformat
