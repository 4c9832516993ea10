/*
 * Passes the converted arguments to Program::Main and returns its exit code.
 */
#include "folioset/entry/program_entry.h"
#include "platform/arguments.h"

int main(int argc, char** argv) {
  return folioset::Program::Main(platform::CommandLineArguments(argc, argv));
}
