#pragma once
// Splits a stream of UTF-16LE bytes into lines, whatever way the reads cut it:
// a code unit, a surrogate pair or a CRLF may straddle two chunks.
#include <functional>
#include <string>
#include <string_view>

namespace text {

class Utf16LineSplitter {
 public:
  explicit Utf16LineSplitter(std::function<void(std::string line)> onLine);
  // Feeds raw bytes; complete lines (ended by CR, LF or CRLF) are handed on in UTF-8.
  void Feed(std::string_view bytes);
  // End of stream: a last line without line end is handed on; a dangling odd
  // byte or lone surrogate becomes U+FFFD.
  void Finish();

 private:
  std::function<void(std::string)> onLine_;
  std::string pendingByte_;
  std::u16string line_;
  bool lastWasCr_ = false;
  void Unit(char16_t unit);
  void EmitLine();
};

}  // namespace text
