#include <iconv.h>

#include <cerrno>

#include "platform/ansi.h"
#include "platform/error.h"
#include "text/utf.h"

namespace platform {
namespace {

// The code page of the Japanese workstations.
constexpr const char* kAnsi = "CP932";

// All of `in` converted, or nothing where a character has no exact form.
// With `replace` such a byte becomes U+FFFD instead (output in UTF-8 only).
std::optional<std::string> Convert(const char* to, const char* from, std::string_view in, bool replace) {
  iconv_t cd = ::iconv_open(to, from);
  if (cd == iconv_t(-1)) ThrowLastError(std::string(from) + " -> " + to);
  std::string out;
  char buffer[1024];
  char* src = const_cast<char*>(in.data());
  std::size_t left = in.size();
  bool exact = true;
  while (left > 0 && exact) {
    char* dst = buffer;
    std::size_t room = sizeof buffer;
    std::size_t r = ::iconv(cd, &src, &left, &dst, &room);
    out.append(buffer, std::size_t(dst - buffer));
    if (r == std::size_t(-1) && errno == E2BIG) continue;
    // A positive count means some character was converted only approximately.
    if (r == 0) continue;
    if (!replace) {
      exact = false;
    } else if (r == std::size_t(-1)) {
      text::AppendUtf8(out, 0xFFFD);  // a byte that starts no character, or a cut-off one
      ++src;
      --left;
      ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  ::iconv_close(cd);
  if (!exact) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> ToAnsi(std::string_view utf8) {
  std::optional<std::string> ansi = Convert(kAnsi, "UTF-8", utf8, false);
  // Several characters share some bytes; only a form that reads back as the
  // same text counts.
  if (!ansi || Convert("UTF-8", kAnsi, *ansi, false) != std::string(utf8)) return std::nullopt;
  return ansi;
}

// iconv has no best-fit table: every character without an exact form becomes
// the code page's default character.
std::string ToAnsiBestFit(std::string_view utf8) {
  if (std::optional<std::string> exact = Convert(kAnsi, "UTF-8", utf8, false)) return *exact;
  std::string out;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    std::size_t start = pos;
    text::NextCodePoint(utf8, pos);
    std::optional<std::string> one = Convert(kAnsi, "UTF-8", utf8.substr(start, pos - start), false);
    out += one ? *one : "?";
  }
  return out;
}

std::string FromAnsi(std::string_view ansi) { return *Convert("UTF-8", kAnsi, ansi, true); }

std::optional<std::string> ShortPath(const std::string&) { return std::nullopt; }

}  // namespace platform
