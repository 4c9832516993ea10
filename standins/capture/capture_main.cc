// The scripted capture stand-in (see README.md).
#include "platform/arguments.h"
#include "platform/console.h"
#include "standins/capture/capture_run.h"

int main(int argc, char** argv) {
  platform::InitConsole();
  return capturestandin::RunCapture(platform::CommandLineArguments(argc, argv));
}
