#pragma once
// The SHA-256 digest of a file's bytes, the one value that ties a capture
// manifest and every source tag to a drawing; both programs compute it here.
#include <string>

namespace platform {
class File;
}

namespace shared {

// 64 upper-case hexadecimal digits. The file is opened for reading with read
// sharing only, so a file that someone is writing fails with a sharing
// violation instead of being hashed half-written; a folder, device or pipe
// is never read (platform::File::OpenRegularForReading). Throws PlatformError.
std::string Sha256(const std::string& path);
// The same of what remains to be read of a file the caller opened.
std::string Sha256(platform::File& file);

}  // namespace shared
