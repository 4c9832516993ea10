// Writes the value of one environment variable as a UTF-16LE line, or
// "<unset>":   print_env NAME
#include "platform/arguments.h"
#include "platform/system.h"
#include "platform/testprog/raw_stdout.h"

int main(int argc, char** argv) {
  std::vector<std::string> args = platform::CommandLineArguments(argc, argv);
  if (args.size() != 1) return 2;
  std::optional<std::string> value = platform::GetEnv(args[0]);
  testprog::WriteUtf16Line(value ? *value : "<unset>");
  return 0;
}
