// The CAD core console stand-in (see README.md).
#include "platform/arguments.h"
#include "standins/accoreconsole/console_run.h"

int main(int argc, char** argv) {
  return accorestandin::RunConsole(platform::CommandLineArguments(argc, argv));
}
