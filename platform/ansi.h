#pragma once
// The system's ANSI code page (cp932 on the Japanese workstations; iconv cp932
// on POSIX).
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The text in the ANSI code page, or nothing when some character has no exact
// form there (a best-fit replacement counts as no form).
std::optional<std::string> ToAnsi(std::string_view utf8);
std::string FromAnsi(std::string_view ansi);
// The text in the ANSI code page with the system's best-fit mapping; a
// character without a counterpart becomes the code page's default character.
std::string ToAnsiBestFit(std::string_view utf8);
// The 8.3 short form of an existing path, or nothing (always nothing on POSIX).
std::optional<std::string> ShortPath(const std::string& path);

}  // namespace platform
