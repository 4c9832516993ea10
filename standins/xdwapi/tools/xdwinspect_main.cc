// xdwinspect <file>: prints a stand-in document or binder as text.
// Exit codes: 0 printed, 1 unreadable file or bad arguments, 2 not a valid file.
#include <iostream>

#include "platform/arguments.h"
#include "platform/console.h"
#include "platform/error.h"
#include "standins/xdwapi/format/file_io.h"
#include "standins/xdwapi/tools/describe.h"

int main(int argc, char** argv) {
  platform::InitConsole();
  std::vector<std::string> args = platform::CommandLineArguments(argc, argv);
  if (args.size() != 1) {
    platform::WriteLine("usage: xdwinspect <document.xdw | binder.xbd>");
    return 1;
  }
  try {
    std::string why;
    std::optional<xdwformat::Content> content = xdwformat::ReadFile(args[0], &why);
    if (!content) {
      platform::WriteLine("not a document or binder (" + why + "): " + args[0]);
      return 2;
    }
    std::string text = xdwtools::Describe(*content);
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      platform::WriteLine(std::string_view(text).substr(start, end - start));
      start = end + 1;
    }
    return 0;
  } catch (const platform::PlatformError& e) {
    platform::WriteLine(std::string("cannot read: ") + e.what());
    return 1;
  }
}
