#include "platform/arguments.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  platform::InitConsole();
  auto args = platform::CommandLineArguments(argc, argv);
  platform::WriteLine("Sheetgrab");
  return args.empty() ? 1 : 0;
}
