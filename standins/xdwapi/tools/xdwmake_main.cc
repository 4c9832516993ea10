// xdwmake: small documents and binders for fixtures (fixture_maker.h has the
// forms). Exit codes: 0 written, 1 bad words or the file could not be written.
#include "platform/arguments.h"
#include "platform/console.h"
#include "platform/error.h"
#include "standins/xdwapi/format/file_io.h"
#include "standins/xdwapi/tools/fixture_maker.h"

int main(int argc, char** argv) {
  platform::InitConsole();
  try {
    std::string why;
    std::optional<xdwtools::MadeFile> made = xdwtools::MakeFixture(platform::CommandLineArguments(argc, argv), why);
    if (!made) {
      platform::WriteLine(why);
      return 1;
    }
    xdwformat::WriteFile(made->path, made->content);
    return 0;
  } catch (const platform::PlatformError& e) {
    platform::WriteLine(std::string("cannot write: ") + e.what());
    return 1;
  }
}
