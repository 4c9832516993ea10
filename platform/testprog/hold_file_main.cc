// Opens a file the way one of our programs does and keeps it open:
//   hold_file PATH holder|reader|exclusive
// writes "held" once the file is open and then waits to be killed, or writes
// "refused" and exits with 1 when the share modes refuse the open.
#include <chrono>
#include <thread>

#include "platform/arguments.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/testprog/raw_stdout.h"

int main(int argc, char** argv) {
  std::vector<std::string> args = platform::CommandLineArguments(argc, argv);
  if (args.size() != 2) return 2;
  using platform::Access;
  using platform::Share;
  Access access = args[1] == "reader" ? Access::Read : Access::ReadWrite;
  Share share = args[1] == "holder" ? Share::Read : args[1] == "reader" ? Share::All : Share::None;
  try {
    platform::File file = platform::File::Open(args[0], access, share, platform::Disposition::OpenExisting);
    testprog::WriteUtf16Line("held");
    std::this_thread::sleep_for(std::chrono::seconds(120));
  } catch (const platform::PlatformError& e) {
    testprog::WriteUtf16Line(e.Kind() == platform::ErrorKind::SharingViolation ? "refused" : "failed");
    return 1;
  }
  return 0;
}
