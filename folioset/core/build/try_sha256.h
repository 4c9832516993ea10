#pragma once
// A drawing's digest when the drawing can be read at all.
#include <optional>
#include <string>

namespace folioset::Program {

// Program::Sha256 of the file; none when it is missing or no regular file
// (never opened then), held by another program, unreadable or refused. Other
// errors pass on.
std::optional<std::string> TrySha256(const std::string& path);

}  // namespace folioset::Program
