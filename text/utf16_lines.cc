#include "text/utf16_lines.h"

#include <utility>

#include "text/utf.h"

namespace text {

namespace {
constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';
constexpr char16_t kReplacement = 0xFFFD;
}  // namespace

Utf16LineSplitter::Utf16LineSplitter(std::function<void(std::string line)> onLine)
    : onLine_(std::move(onLine)) {}

void Utf16LineSplitter::Feed(std::string_view bytes) {
  std::size_t i = 0;
  if (!pendingByte_.empty() && !bytes.empty()) {
    Unit(char16_t(static_cast<unsigned char>(pendingByte_[0]) |
                  (static_cast<unsigned char>(bytes[0]) << 8)));
    pendingByte_.clear();
    i = 1;
  }
  for (; i + 1 < bytes.size(); i += 2) {
    Unit(char16_t(static_cast<unsigned char>(bytes[i]) |
                  (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  if (i < bytes.size()) pendingByte_.assign(1, bytes[i]);
}

void Utf16LineSplitter::Finish() {
  if (!pendingByte_.empty()) {
    pendingByte_.clear();
    line_ += kReplacement;
  }
  if (!line_.empty()) EmitLine();
  lastWasCr_ = false;
}

void Utf16LineSplitter::Unit(char16_t unit) {
  bool crlf = lastWasCr_ && unit == kLf;
  lastWasCr_ = unit == kCr;
  if (crlf) return;  // the LF of a CRLF already ended its line at the CR
  if (unit == kCr || unit == kLf) {
    EmitLine();
  } else {
    line_ += unit;
  }
}

// Surrogates are paired only here, at the end of the line, so a pair cut by a
// read is joined again; a lone one becomes U+FFFD.
void Utf16LineSplitter::EmitLine() {
  std::string line = Utf16ToUtf8(line_);
  line_.clear();
  onLine_(std::move(line));
}

}  // namespace text
