// xdwhold <file> [--share read|none|all] [--ready-file <path>] [--stop-file <path>]
// Holds a file open the way a viewer does (reading, by default letting others
// only read) until told to stop: when the stop file appears, or, without
// --stop-file, at a line or the end of standard input. The ready file is
// written once the file is held. Exit codes: 0 held and released, 1 could not
// hold it or bad arguments.
#include <chrono>
#include <iostream>
#include <thread>

#include "platform/arguments.h"
#include "platform/console.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/filesystem.h"

int main(int argc, char** argv) {
  platform::InitConsole();
  std::vector<std::string> args = platform::CommandLineArguments(argc, argv);
  std::string path, ready, stop;
  platform::Share share = platform::Share::Read;
  for (std::size_t i = 0; i < args.size(); ++i) {
    bool hasValue = i + 1 < args.size();
    if (args[i] == "--share" && hasValue) {
      std::string s = args[++i];
      share = s == "none" ? platform::Share::None : s == "all" ? platform::Share::All : platform::Share::Read;
    } else if (args[i] == "--ready-file" && hasValue) {
      ready = args[++i];
    } else if (args[i] == "--stop-file" && hasValue) {
      stop = args[++i];
    } else if (path.empty()) {
      path = args[i];
    } else {
      path.clear();
      break;
    }
  }
  if (path.empty()) {
    platform::WriteLine("usage: xdwhold <file> [--share read|none|all] [--ready-file <path>] [--stop-file <path>]");
    return 1;
  }
  try {
    platform::File held =
        platform::File::Open(path, platform::Access::Read, share, platform::Disposition::OpenExisting);
    if (!ready.empty()) platform::WriteAllBytes(ready, "held\n");
    platform::WriteLine("holding " + path);
    if (!stop.empty()) {
      while (!platform::Exists(stop)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } else {
      std::string line;
      std::getline(std::cin, line);
    }
    return 0;
  } catch (const platform::PlatformError& e) {
    platform::WriteLine(std::string("cannot hold: ") + e.what());
    return 1;
  }
}
