#pragma once
// The programs' only output channel: UTF-8 lines on standard output, ended the
// platform's way and flushed one by one. Nothing goes to standard error.
#include <string>
#include <string_view>

namespace platform {

#ifdef _WIN32
inline constexpr std::string_view kLineEnd = "\r\n";
#else
inline constexpr std::string_view kLineEnd = "\n";
#endif

void InitConsole();  // sets the console to UTF-8 output
void WriteLine(std::string_view utf8);

// While alive, lines written through WriteLine are collected here instead of
// being printed (for tests of code that prints).
class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;
  // Every captured line followed by "\n".
  std::string Text() const;

 private:
  std::string text_;
  ConsoleCapture* previous_;
  friend void WriteLine(std::string_view);
};

}  // namespace platform
