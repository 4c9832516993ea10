// Folioset with the fault sweep's switches, which the shipped program lacks:
// it ends or fails itself at a chosen file step on the binder and its side
// files (see file_step_switches.h). Everything else is the program's own entry.
#include "folioset/entry/program_entry.h"
#include "folioset/testsupport/file_step_switches.h"
#include "platform/arguments.h"

int main(int argc, char** argv) {
  folioset::fixture::InstallFileStepSwitches();
  return folioset::Program::Main(platform::CommandLineArguments(argc, argv));
}
