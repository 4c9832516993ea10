// The DocuWorks Printer stand-in: prints the job file it is given as
// stand-in documents (see README.md). Started by the console stand-in.
#include <exception>

#include "platform/arguments.h"
#include "platform/filesystem.h"
#include "platform/std_streams.h"
#include "standins/accoreconsole/printer_job.h"

int main(int argc, char** argv) {
  auto args = platform::CommandLineArguments(argc, argv);
  if (args.size() != 1) {
    platform::WriteStderrBytes("usage: dwprinter <job file>\n");
    return 2;
  }
  try {
    auto job = accorestandin::ParseJob(platform::ReadAllBytes(args[0]));
    platform::DeleteFile(args[0]);
    accorestandin::PrintJob(job);
  } catch (const std::exception& e) {
    platform::WriteStderrBytes(std::string("dwprinter: ") + e.what() + "\n");
    return 1;
  }
  return 0;
}
