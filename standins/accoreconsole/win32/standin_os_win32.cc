#include <windows.h>

#include <stdexcept>

#include "platform/process.h"
#include "platform/folders.h"
#include "platform/path.h"
#include "standins/accoreconsole/standin_os.h"
#include "text/utf.h"

namespace accorestandin {

namespace {

// Loops because WriteFile may write fewer bytes than asked. It stops silently on failure or on a
// zero-byte write.
void WriteAll(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD n = 0;
    if (!::WriteFile(h, bytes.data(), DWORD(bytes.size()), &n, nullptr) || n == 0) return;
    bytes.remove_prefix(n);
  }
}

// Quotes each argument with QuoteWindowsArgument, joins them with single spaces, and converts the
// line to UTF-16 for CreateProcessW.
std::wstring CommandLine(const std::string& program, const std::vector<std::string>& arguments) {
  std::string line = platform::QuoteWindowsArgument(program);
  for (const std::string& a : arguments) line += " " + platform::QuoteWindowsArgument(a);
  return text::Widen(line);
}

// The command line is passed as a writable buffer, as CreateProcessW requires. Both returned
// handles are closed at once, so the child is neither waited on nor tracked. Failure returns false
// rather than throwing, so StartDetached can retry.
bool Create(const std::string& program, const std::vector<std::string>& arguments, BOOL inherit, DWORD flags,
            STARTUPINFOW& si) {
  std::wstring exe = text::Widen(program);
  std::wstring line = CommandLine(program, arguments);
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, inherit, flags, nullptr, nullptr, &si, &pi))
    return false;
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return true;
}

}  // namespace

std::string ProgramBesideMe(const std::string& name) {
  return platform::CombinePath(platform::ProgramFolder(), name + ".exe");
}

void WriteStdout(std::string_view bytes) { WriteAll(::GetStdHandle(STD_OUTPUT_HANDLE), bytes); }
void WriteStderr(std::string_view utf8) { WriteAll(::GetStdHandle(STD_ERROR_HANDLE), utf8); }

void StartDetached(const std::string& program, const std::vector<std::string>& arguments) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;  // no standard handle of ours
  DWORD flags = DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT;
  // Leave the caller's job when it allows that; a job that does not is no
  // reason to print nothing.
  if (Create(program, arguments, FALSE, flags | CREATE_BREAKAWAY_FROM_JOB, si)) return;
  // Only a failure of this second attempt is reported.
  if (!Create(program, arguments, FALSE, flags, si)) throw std::runtime_error("CreateProcessW failed");
}

void StartSharingOutput(const std::string& program, const std::vector<std::string>& arguments) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  // Inheritance must be TRUE for the child to use the three handles copied from the caller.
  if (!Create(program, arguments, TRUE, CREATE_UNICODE_ENVIRONMENT, si))
    throw std::runtime_error("CreateProcessW failed");
}

}  // namespace accorestandin
