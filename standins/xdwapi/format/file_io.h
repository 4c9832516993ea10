#pragma once
// Documents and binders on disk. Paths are UTF-8. Writing goes through a
// temporary file beside the target that is renamed into place, so a reader
// never sees half a file and a crash leaves the old file whole.
#include <optional>
#include <string>

#include "standins/xdwapi/format/model.h"

namespace xdwformat {

// Nothing when the file is not a valid document or binder (`why` says what);
// a file that cannot be read throws platform::PlatformError.
std::optional<Content> ReadFile(const std::string& path, std::string* why = nullptr);

enum class Existing { Refuse, Replace };
// Throws platform::PlatformError; with Existing::Refuse an existing target is
// left alone and the error's kind is Other.
void WriteFile(const std::string& path, const Content& content, Existing existing = Existing::Replace);

// The bytes of a file, read with every kind of sharing allowed to others.
std::string ReadFileBytes(const std::string& path);
// Writes `bytes` to a temporary file beside `path` and renames it into place.
void WriteFileBytes(const std::string& path, const std::string& bytes, Existing existing);

}  // namespace xdwformat
