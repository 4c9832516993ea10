#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "platform/folders.h"
#include "platform/path.h"
#include "standins/accoreconsole/standin_os.h"

namespace accorestandin {

namespace {

// Loops because write may take fewer bytes than asked. It retries on EINTR and gives up silently
// on any other error or on a zero-byte write.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(std::size_t(n));
  }
}

// The char* entries point into `program` and `arguments`, so those strings must outlive the
// vector. The final nullptr is the terminator execv needs.
std::vector<char*> Argv(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

// POSIX executables have no suffix, so the name is used as given.
std::string ProgramBesideMe(const std::string& name) {
  return platform::CombinePath(platform::ProgramFolder(), name + "");
}

void WriteStdout(std::string_view bytes) { WriteAll(STDOUT_FILENO, bytes); }
void WriteStderr(std::string_view utf8) { WriteAll(STDERR_FILENO, utf8); }

void StartDetached(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv = Argv(program, arguments);
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid > 0) return;  // the child is re-parented once we exit
  ::setsid();
  int null = ::open("/dev/null", O_RDWR);
  // Points stdin, stdout and stderr at /dev/null, then closes descriptors 3 to 1023, so the child
  // holds none of the caller's files.
  for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
  for (int fd = 3; fd < 1024; ++fd) ::close(fd);
  ::signal(SIGHUP, SIG_IGN);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

// Unlike StartDetached, the child keeps the caller's session, process group and every descriptor,
// so it writes to the same standard output. If execv fails, the child exits with 127.
void StartSharingOutput(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv = Argv(program, arguments);
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid > 0) return;
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

}  // namespace accorestandin
