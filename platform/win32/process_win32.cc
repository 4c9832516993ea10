#include <windows.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "platform/error.h"
#include "platform/process.h"
#include "platform/process_common.h"
#include "text/utf.h"
#include "text/utf16_lines.h"

namespace platform {

namespace {

[[noreturn]] void Fail(const std::string& subject, DWORD error) { throw ErrorFromCode(long(error), subject); }

void CloseIfOpen(HANDLE& h) {
  if (h != nullptr && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  h = nullptr;
}

struct OwnedHandle {
  HANDLE h = nullptr;
  OwnedHandle() = default;
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() { CloseIfOpen(h); }
};

// The read end is a named pipe opened for overlapped reads, so that a read
// still pending when the reader is abandoned can be cancelled and completed.
// The write end, for the child, is an ordinary synchronous handle.
void MakeStdoutPipe(HANDLE& readEnd, HANDLE& writeEnd) {
  static std::atomic<unsigned> serial{0};
  std::wstring name = L"\\\\.\\pipe\\quillmate-stdout-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                      std::to_wstring(serial++) + L"-" + std::to_wstring(::GetTickCount64());
  readEnd = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                               PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
                               64 * 1024, 0, nullptr);
  if (readEnd == INVALID_HANDLE_VALUE) {
    readEnd = nullptr;
    Fail("standard output pipe", ::GetLastError());
  }
  writeEnd = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (writeEnd == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    writeEnd = nullptr;
    CloseIfOpen(readEnd);
    Fail("standard output pipe", error);
  }
}

// The child's three standard handles as inheritable copies, and the list that
// limits inheritance to exactly them: any other inheritable handle of this
// process (a pipe end meant for another child) must not reach the child.
class InheritedHandles {
 public:
  explicit InheritedHandles(HANDLE in, HANDLE out, HANDLE err) {
    std_[0] = Copy(in);
    std_[1] = Copy(out);
    std_[2] = Copy(err);
    for (HANDLE h : std_) {
      if (h) list_.push_back(h);
    }
    if (list_.empty()) return;
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (!::InitializeProcThreadAttributeList(attributes, 1, 0, &size)) Fail("standard handles", ::GetLastError());
    attributes_ = attributes;
    if (!::UpdateProcThreadAttribute(attributes_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, list_.data(),
                                     list_.size() * sizeof(HANDLE), nullptr, nullptr)) {
      Fail("standard handles", ::GetLastError());
    }
  }
  ~InheritedHandles() {
    if (attributes_) ::DeleteProcThreadAttributeList(attributes_);
    for (HANDLE& h : std_) CloseIfOpen(h);
  }
  InheritedHandles(const InheritedHandles&) = delete;
  InheritedHandles& operator=(const InheritedHandles&) = delete;

  bool Any() const { return !list_.empty(); }
  void Fill(STARTUPINFOEXW& info) const {
    info.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
    info.StartupInfo.hStdInput = std_[0];
    info.StartupInfo.hStdOutput = std_[1];
    info.StartupInfo.hStdError = std_[2];
    info.lpAttributeList = attributes_;
  }

 private:
  static HANDLE Copy(HANDLE h) {
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return nullptr;
    HANDLE copy = nullptr;
    HANDLE self = ::GetCurrentProcess();
    if (!::DuplicateHandle(self, h, self, &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) return nullptr;
    return copy;
  }
  HANDLE std_[3] = {nullptr, nullptr, nullptr};
  std::vector<HANDLE> list_;
  std::vector<char> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST attributes_ = nullptr;
};

// Inheritable copies exist only inside this lock, so two children started at
// once never receive each other's handles, even where the list is ignored.
std::mutex g_startLock;

std::wstring CommandLine(const ProcessOptions& options) {
  // The program name is read up to the next quote, without backslash rules;
  // a Windows path cannot hold a quote.
  std::wstring line = L"\"" + text::Widen(options.program) + L"\"";
  for (const std::string& argument : options.arguments) line += L" " + text::Widen(QuoteWindowsArgument(argument));
  return line;
}

// A job of its own, so that KillTree reaches every descendant; breakaway is
// allowed for helpers meant to outlive the child. With `killOnClose` the job
// ends its processes when its last handle closes; the handle is not
// inherited, so that is when the caller ends.
HANDLE MakeJob(bool killOnClose) {
  HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
  if (!job) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_BREAKAWAY_OK;
  if (killOnClose) limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    ::CloseHandle(job);
    return nullptr;
  }
  return job;
}

}  // namespace

struct Process::State {
  HANDLE process = nullptr;
  HANDLE job = nullptr;  // null when the system refused one: KillTree then ends the child only
  DWORD pid = 0;
  HANDLE outRead = nullptr;
  HANDLE stopEvent = nullptr;
  HANDLE readEvent = nullptr;  // completion of the pending read
  StreamReaderThread reader;

  ~State() {
    reader.WaitForEnd(std::chrono::milliseconds(0), [this] { ::SetEvent(stopEvent); });
    CloseIfOpen(outRead);
    CloseIfOpen(stopEvent);
    CloseIfOpen(readEvent);
    CloseIfOpen(job);  // the child lives on, unless it was to end with the caller
    CloseIfOpen(process);
  }

  bool ReadLines(const std::function<void(std::string)>& onLine) {
    text::Utf16LineSplitter splitter(onLine);
    char buffer[8192];
    OVERLAPPED pending{};
    pending.hEvent = readEvent;
    bool end = false;
    while (::WaitForSingleObject(stopEvent, 0) != WAIT_OBJECT_0) {
      if (!::ReadFile(outRead, buffer, sizeof buffer, nullptr, &pending)) {
        if (::GetLastError() != ERROR_IO_PENDING) {
          end = true;  // ERROR_BROKEN_PIPE: every holder of the write end has closed it
          break;
        }
        HANDLE events[2] = {pending.hEvent, stopEvent};
        if (::WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) ::CancelIoEx(outRead, &pending);
      }
      // Waits for the read or its cancellation to finish: only then is the
      // buffer no longer the system's.
      DWORD n = 0;
      if (!::GetOverlappedResult(outRead, &pending, &n, TRUE)) {
        end = ::GetLastError() != ERROR_OPERATION_ABORTED;
        break;
      }
      splitter.Feed(std::string_view(buffer, n));
    }
    splitter.Finish();
    return end;
  }
};

Process Process::Start(const ProcessOptions& options) {
  CheckProcessOptions(options);
  std::wstring application = text::Widen(options.program);
  std::wstring commandLine = CommandLine(options);

  auto state = std::make_unique<State>();
  OwnedHandle outWrite;
  if (options.captureStdout) MakeStdoutPipe(state->outRead, outWrite.h);
  if (!options.stdoutFile.empty()) {
    outWrite.h = ::CreateFileW(text::Widen(options.stdoutFile).c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (outWrite.h == INVALID_HANDLE_VALUE) {
      outWrite.h = nullptr;
      Fail(options.stdoutFile, ::GetLastError());
    }
  }

  OwnedHandle null;
  if (!options.inheritStreams && !options.detached) {
    null.h = ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (null.h == INVALID_HANDLE_VALUE) {
      null.h = nullptr;
      Fail("NUL", ::GetLastError());
    }
  }
  auto stream = [&](DWORD which) { return null.h ? null.h : ::GetStdHandle(which); };

  PROCESS_INFORMATION info{};
  DWORD error = 0;
  {
    std::lock_guard<std::mutex> lock(g_startLock);
    // A detached child gets no standard handle at all (and so inherits none).
    InheritedHandles handles(options.detached ? nullptr : stream(STD_INPUT_HANDLE),
                             options.detached ? nullptr
                             : outWrite.h     ? outWrite.h
                                              : stream(STD_OUTPUT_HANDLE),
                             options.detached ? nullptr : stream(STD_ERROR_HANDLE));
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    handles.Fill(startup);
    DWORD flags = CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT;
    if (options.detached) flags |= DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP;
    bool leave = options.leaveTree || options.detached;
    auto create = [&](DWORD extra) {
      return ::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, handles.Any(), flags | extra,
                              nullptr, nullptr, &startup.StartupInfo, &info);
    };
    BOOL ok = create(leave ? CREATE_BREAKAWAY_FROM_JOB : 0);
    // A job around this process that forbids breakaway: start inside it rather than not at all.
    if (!ok && leave && ::GetLastError() == ERROR_ACCESS_DENIED) ok = create(0);
    if (!ok) error = ::GetLastError();
  }
  CloseIfOpen(outWrite.h);  // the child holds its own copy; ours would keep the stream open
  if (error != 0) Fail(options.program, error);

  state->process = info.hProcess;
  state->pid = info.dwProcessId;
  state->job = MakeJob(options.endsWithCaller);
  if (state->job && !::AssignProcessToJobObject(state->job, info.hProcess)) CloseIfOpen(state->job);
  if (options.endsWithCaller && !state->job) {
    error = ::GetLastError();
    ::TerminateProcess(info.hProcess, 1);
    ::CloseHandle(info.hThread);
    Fail(options.program, error ? error : ERROR_NOT_SUPPORTED);
  }
  if (::ResumeThread(info.hThread) == DWORD(-1)) {
    error = ::GetLastError();
    ::TerminateProcess(info.hProcess, 1);
    ::CloseHandle(info.hThread);
    Fail(options.program, error);
  }
  ::CloseHandle(info.hThread);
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

int Process::Id() const { return int(Started(state_).pid); }

void Process::ReadUtf16Lines(std::function<void(std::string line)> onLine) {
  State& s = Started(state_);
  if (!s.outRead) throw std::logic_error("standard output was not captured");
  if (s.reader.Started()) throw std::logic_error("standard output is already being read");
  for (HANDLE* event : {&s.stopEvent, &s.readEvent}) {
    if (!*event) *event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!*event) Fail("reader events", ::GetLastError());
  }
  s.reader.Start([&s, onLine = std::move(onLine)] { return s.ReadLines(onLine); });
}

std::optional<int> Process::WaitForExit(std::chrono::milliseconds limit) {
  State& s = Started(state_);
  DWORD r = ::WaitForSingleObject(s.process, WaitLimitMs(limit));
  if (r == WAIT_TIMEOUT) return std::nullopt;
  if (r != WAIT_OBJECT_0) Fail("process " + std::to_string(s.pid), ::GetLastError());
  DWORD code = 0;
  if (!::GetExitCodeProcess(s.process, &code)) Fail("process " + std::to_string(s.pid), ::GetLastError());
  return int(code);
}

int Process::WaitForExit() { return *WaitForExit(std::chrono::milliseconds::max()); }

void Process::KillTree() {
  State& s = Started(state_);
  if (s.job) {
    if (!::TerminateJobObject(s.job, 1)) Fail("process " + std::to_string(s.pid), ::GetLastError());
    return;
  }
  if (!::TerminateProcess(s.process, 1) && ::WaitForSingleObject(s.process, 0) != WAIT_OBJECT_0) {
    Fail("process " + std::to_string(s.pid), ::GetLastError());
  }
}

bool Process::WaitForOutputEnd(std::chrono::milliseconds limit) {
  State& s = Started(state_);
  return s.reader.WaitForEnd(limit, [&s] { ::SetEvent(s.stopEvent); });
}

}  // namespace platform
