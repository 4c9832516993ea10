/*
 * WriteLine sends each line, with the platform line end, to standard output, unless a
 * ConsoleCapture is alive; captures nest like a stack, and the newest one collects the lines.
 */
#include "platform/console.h"

#include "platform/std_streams.h"

namespace platform {

namespace {
ConsoleCapture* g_capture = nullptr;
}

ConsoleCapture::ConsoleCapture() : previous_(g_capture) { g_capture = this; }
ConsoleCapture::~ConsoleCapture() { g_capture = previous_; }
std::string ConsoleCapture::Text() const { return text_; }

void WriteLine(std::string_view utf8) {
  if (g_capture) {
    g_capture->text_.append(utf8);
    g_capture->text_ += '\n';
    return;
  }
  std::string line(utf8);
  line.append(kLineEnd);
  WriteStdoutBytes(line);
}

}  // namespace platform
