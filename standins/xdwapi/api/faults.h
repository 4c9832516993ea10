#pragma once
// Fault injection for rollback and crash tests, chosen by the caller's
// environment: QM_XDW_FAULTS holds entries "function:N:action" or
// "function(arguments):N:action" separated by ";", and the N-th call (1-based,
// counted in this process since the variable last changed) of that function,
// or of that function with exactly those arguments as the trace shows them,
// does the action instead of its work:
//   a negative number   the call returns that code and does nothing;
//   after:<code>        the call does its work, then returns the code;
//   die                 the process ends at once with exit code 99;
//   die-midway          as die, but XDW_SaveDocument first writes half of its
//                       temporary file (other functions simply die).
#include <string>

namespace xdwapi {

inline constexpr int kDeathExitCode = 99;

struct Fault {
  enum Kind { None, Fail, FailAfter, Die, DieMidway } kind = None;
  int code = 0;
};

// Appends "function(arguments)" and a line feed to the file that QM_XDW_TRACE
// names, when it names one, so that a test can list the calls a run makes.
void TraceCall(const char* function, const std::string& arguments);

// Counts this call of `function` with `arguments` and tells what to do with it.
Fault NextFault(const char* function, const std::string& arguments);

[[noreturn]] void Die();

// True when QM_XDW_DROP_PAGE_ATTRIBUTES is "1": XDW_GetPageW and
// XDW_MergeXdwFilesW then leave the pages' user attributes behind, as a
// DocuWorks that does not carry them would.
bool DropsPageAttributes();

}  // namespace xdwapi
