#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/error.h"
#include "platform/process.h"
#include "platform/process_common.h"
#include "text/utf16_lines.h"

extern char** environ;

namespace platform {

namespace {

[[noreturn]] void Fail(const std::string& subject, int error) { throw ErrorFromCode(error, subject); }

// The spawn set-up calls return their error instead of setting errno.
void Check(int result, const std::string& subject) {
  if (result != 0) Fail(subject, result);
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// A pipe whose ends stay clear of 0, 1 and 2 (so that the dup2 onto standard
// output always happens) and are closed on exec in every child.
void MakePipe(int fds[2]) {
  if (::pipe2(fds, O_CLOEXEC) != 0) Fail("standard output pipe", errno);
  for (int i = 0; i < 2; ++i) {
    if (fds[i] > STDERR_FILENO) continue;
    int moved = ::fcntl(fds[i], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    int error = errno;
    ::close(fds[i]);
    fds[i] = moved;
    if (moved < 0) {
      CloseFd(fds[1 - i]);
      Fail("standard output pipe", error);
    }
  }
}

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// The two ends of a pipe, closed unless handed on.
struct PipeEnds {
  int fds[2] = {-1, -1};
  ~PipeEnds() {
    CloseFd(fds[0]);
    CloseFd(fds[1]);
  }
};

class SpawnSetup {
 public:
  explicit SpawnSetup(const std::string& program) : program_(program) {
    platform::Check(posix_spawn_file_actions_init(&actions), program);
    if (int error = posix_spawnattr_init(&attr); error != 0) {
      posix_spawn_file_actions_destroy(&actions);
      Fail(program, error);
    }
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  // Throws the error of a failed set-up call, naming the program.
  void Check(int result) const { platform::Check(result, program_); }

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;

 private:
  const std::string& program_;
};

#if defined(POSIX_SPAWN_SETSID) && defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
constexpr bool kSpawnsDetached = true;

void SetUpDetached(SpawnSetup& setup, short& flags) {
  setup.Check(posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0));
  setup.Check(posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0));
  setup.Check(posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0));
  setup.Check(posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1));
  flags |= POSIX_SPAWN_SETSID;
}

pid_t ForkDetached(const char*, char**) { return -1; }
#else
constexpr bool kSpawnsDetached = false;

void SetUpDetached(SpawnSetup&, short&) {}

// Where posix_spawn cannot make a session or close every descriptor. Only
// async-signal-safe calls after the fork; a child whose set-up or exec fails
// ends with 127 and is not reported.
pid_t ForkDetached(const char* program, char** argv) {
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  if (::setsid() < 0) ::_exit(127);
  int null = ::open("/dev/null", O_RDWR);
  if (null < 0) ::_exit(127);
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::dup2(null, fd) < 0) ::_exit(127);
  }
  long last = ::sysconf(_SC_OPEN_MAX);
  for (int fd = STDERR_FILENO + 1; fd < (last > 0 ? last : 1024); ++fd) ::close(fd);
  sigset_t none;
  sigemptyset(&none);
  if (::sigprocmask(SIG_SETMASK, &none, nullptr) != 0 || ::signal(SIGPIPE, SIG_DFL) == SIG_ERR) ::_exit(127);
  ::execve(program, argv, environ);
  ::_exit(127);
}
#endif

// A child that the kernel kills when this thread's process ends: posix_spawn
// cannot ask for the parent's death signal, so this forks. Only
// async-signal-safe calls after the fork; a failed set-up or exec reports its
// errno through a pipe that closes on exec. Gives the child's id, or -1 with
// `error` set.
pid_t ForkEndingWithCaller(const char* program, char** argv, int stdoutFd, bool ownGroup, int& error) {
#ifdef __linux__
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    error = errno;
    return -1;
  }
  const pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid < 0) {
    error = errno;
    ::close(report[0]);
    ::close(report[1]);
    return -1;
  }
  if (pid == 0) {
    int failed = 0;
    sigset_t none;
    sigemptyset(&none);
    if (ownGroup && ::setpgid(0, 0) != 0) failed = errno;
    if (!failed && ::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) failed = errno;
    if (!failed && ::getppid() != parent) ::_exit(127);  // the caller is gone already
    if (!failed && stdoutFd >= 0 && ::dup2(stdoutFd, STDOUT_FILENO) < 0) failed = errno;
    if (!failed && (::sigprocmask(SIG_SETMASK, &none, nullptr) != 0 || ::signal(SIGPIPE, SIG_DFL) == SIG_ERR))
      failed = errno;
    if (!failed) {
      ::execve(program, argv, environ);
      failed = errno;
    }
    while (::write(report[1], &failed, sizeof failed) < 0 && errno == EINTR) {
    }
    ::_exit(127);
  }
  ::close(report[1]);
  if (ownGroup) ::setpgid(pid, pid);  // either side may come first; one of them wins
  int failed = 0;
  ssize_t n;
  while ((n = ::read(report[0], &failed, sizeof failed)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (n == sizeof failed) {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    error = failed;
    return -1;
  }
  return pid;
#else
  (void)program, (void)argv, (void)stdoutFd, (void)ownGroup;
  error = ENOSYS;
  return -1;
#endif
}

}  // namespace

struct Process::State {
  pid_t pid = -1;
  bool ownGroup = true;  // the child leads a process group that KillTree ends
  bool endsWithCaller = false;
  bool reaped = false;
  int exitCode = 0;
  int outRead = -1;
  int wakeRead = -1;
  int wakeWrite = -1;
  StreamReaderThread reader;

  ~State() {
    if (endsWithCaller && pid > 0 && !reaped) ::kill(ownGroup ? -pid : pid, SIGKILL);
    reader.WaitForEnd(std::chrono::milliseconds(0), [this] { Wake(); });
    CloseFd(outRead);
    CloseFd(wakeRead);
    CloseFd(wakeWrite);
    ReapLater();
  }

  void Wake() {
    char byte = 1;
    while (::write(wakeWrite, &byte, 1) < 0 && errno == EINTR) {
    }
  }

  bool TryReap(int flags) {
    int status = 0;
    for (;;) {
      pid_t r = ::waitpid(pid, &status, flags);
      if (r == pid) {
        reaped = true;
        exitCode = ExitCodeOf(status);
        return true;
      }
      if (r == 0) return false;
      if (errno == EINTR) continue;
      Fail("process " + std::to_string(pid), errno);
    }
  }

  // Nothing may be left a zombie, yet the destructor must not wait.
  void ReapLater() {
    if (pid <= 0 || reaped) return;
    int status;
    if (::waitpid(pid, &status, WNOHANG) != 0) return;
    pid_t child = pid;
    std::thread([child] {
      int st;
      while (::waitpid(child, &st, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  }

  // Reads until the end of the stream or until woken; then hands on the rest.
  bool ReadLines(const std::function<void(std::string)>& onLine) {
    text::Utf16LineSplitter splitter(onLine);
    char buffer[8192];
    pollfd fds[2] = {{outRead, POLLIN, 0}, {wakeRead, POLLIN, 0}};
    bool end = false;
    while (!end) {
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        end = true;
        break;
      }
      if (fds[1].revents != 0) break;
      if (fds[0].revents == 0) continue;
      ssize_t n = ::read(outRead, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {
        end = true;
      } else {
        splitter.Feed(std::string_view(buffer, std::size_t(n)));
      }
    }
    splitter.Finish();
    return end;
  }
};

Process Process::Start(const ProcessOptions& options) {
  CheckProcessOptions(options);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(options.program.c_str()));
  for (const std::string& a : options.arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  auto state = std::make_unique<State>();
  SpawnSetup setup(options.program);
  PipeEnds out;
  if (options.captureStdout) {
    MakePipe(out.fds);
    setup.Check(posix_spawn_file_actions_adddup2(&setup.actions, out.fds[1], STDOUT_FILENO));
  } else if (!options.stdoutFile.empty()) {
    setup.Check(posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, options.stdoutFile.c_str(),
                                                 O_WRONLY | O_CREAT | O_TRUNC, 0666));
  } else if (!options.inheritStreams && !options.detached) {
    setup.Check(posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0));
  }
  if (!options.inheritStreams && !options.detached) {
    setup.Check(posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0));
    setup.Check(posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0));
  }
  int stdoutFd = -1;  // for the forked start: the file opened here
  struct FdOwner {
    int& fd;
    ~FdOwner() { CloseFd(fd); }
  } stdoutOwner{stdoutFd};
  if (options.endsWithCaller && !options.captureStdout && !options.stdoutFile.empty()) {
    stdoutFd = ::open(options.stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (stdoutFd < 0) Fail(options.stdoutFile, errno);
  }
  sigset_t none, pipeSignal;
  sigemptyset(&none);
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (options.detached) {
    SetUpDetached(setup, flags);  // a session leader also leads its own group
  } else if (options.inCallerTree) {
    state->ownGroup = false;
  } else {
    // A group of its own, so that the tree can be killed without the caller.
    flags |= POSIX_SPAWN_SETPGROUP;
    setup.Check(posix_spawnattr_setpgroup(&setup.attr, 0));
  }
  setup.Check(posix_spawnattr_setflags(&setup.attr, flags));
  setup.Check(posix_spawnattr_setsigmask(&setup.attr, &none));
  setup.Check(posix_spawnattr_setsigdefault(&setup.attr, &pipeSignal));

  int error = 0;
  state->endsWithCaller = options.endsWithCaller;
  if (options.endsWithCaller) {
    int childStdout = options.captureStdout ? out.fds[1] : stdoutFd;
    state->pid = ForkEndingWithCaller(options.program.c_str(), argv.data(), childStdout, state->ownGroup, error);
  } else if (options.detached && !kSpawnsDetached) {
    state->pid = ForkDetached(options.program.c_str(), argv.data());
    if (state->pid < 0) error = errno;
  } else {
    error = ::posix_spawn(&state->pid, options.program.c_str(), &setup.actions, &setup.attr, argv.data(), environ);
  }
  CloseFd(out.fds[1]);
  if (error != 0) {
    state->pid = -1;
    Fail(options.program, error);
  }
  state->outRead = std::exchange(out.fds[0], -1);
  Process process;
  process.state_ = std::move(state);
  return process;
}

Process::Process() = default;
Process::Process(Process&&) noexcept = default;
Process& Process::operator=(Process&&) noexcept = default;
Process::~Process() = default;

namespace {
Process::State& Started(const std::unique_ptr<Process::State>& state) {
  if (!state) throw std::logic_error("no process was started");
  return *state;
}
}  // namespace

int Process::Id() const { return Started(state_).pid; }

void Process::ReadUtf16Lines(std::function<void(std::string line)> onLine) {
  State& s = Started(state_);
  if (s.outRead < 0) throw std::logic_error("standard output was not captured");
  if (s.reader.Started()) throw std::logic_error("standard output is already being read");
  int wake[2];
  MakePipe(wake);
  s.wakeRead = wake[0];
  s.wakeWrite = wake[1];
  s.reader.Start([&s, onLine = std::move(onLine)] { return s.ReadLines(onLine); });
}

std::optional<int> Process::WaitForExit(std::chrono::milliseconds limit) {
  State& s = Started(state_);
  if (s.reaped) return s.exitCode;
  std::uint32_t ms = WaitLimitMs(limit);
  if (ms == kNoWaitLimit) {
    s.TryReap(0);
    return s.exitCode;
  }
  // Polled: a child has no descriptor to wait on, and a signal handler for
  // SIGCHLD would be process-wide.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  auto pause = std::chrono::milliseconds(1);
  while (!s.TryReap(WNOHANG)) {
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
  return s.exitCode;
}

int Process::WaitForExit() { return *WaitForExit(std::chrono::milliseconds::max()); }

void Process::KillTree() {
  State& s = Started(state_);
  // The group outlives its leader while any member lives, so this also
  // reaches descendants of a child that has already been reaped. A child in
  // the caller's group is ended alone: the group is the caller's.
  if (!s.ownGroup && s.reaped) return;  // its id may already be another's
  if (::kill(s.ownGroup ? -s.pid : s.pid, SIGKILL) != 0 && errno != ESRCH) Fail("process " + std::to_string(s.pid), errno);
}

bool Process::WaitForOutputEnd(std::chrono::milliseconds limit) {
  State& s = Started(state_);
  return s.reader.WaitForEnd(limit, [&s] { s.Wake(); });
}

}  // namespace platform
