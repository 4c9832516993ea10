/*
 * Runs each export body under one process-wide lock, writes a trace line, applies this call's
 * injected fault, and turns every exception into a negative result code. Platform errors are
 * mapped by their disk-full code first and then by their kind. The midway flag is set before the
 * body runs so that the body can see it through DieMidway.
 */
#include "standins/xdwapi/api/guarded_call.h"

#include <mutex>
#include <new>

#include "platform/error.h"
#include "standins/xdwapi/api/api_error.h"
#include "standins/xdwapi/api/faults.h"
#include "standins/xdwapi/api/result_codes.h"

namespace xdwapi {
namespace {

bool dieMidway = false;

int CodeOf(const platform::PlatformError& e) {
  // Checked before the kind, so a write that runs out of space reports kDiskFull whatever kind the
  // error carries.
  if (platform::IsDiskFullCode(e.Code())) return kDiskFull;
  switch (e.Kind()) {
    case platform::ErrorKind::NotFound:
      return kFileNotFound;
    case platform::ErrorKind::AccessDenied:
      return kAccessDenied;
    case platform::ErrorKind::SharingViolation:
      return kSharingViolation;
    default:
      return kFail;
  }
}

}  // namespace

bool DieMidway() { return dieMidway; }

int GuardedCall(const char* function, const std::string& arguments, const std::function<int()>& body) {
  // Recursive, so an export whose body calls another export on the same thread takes the lock
  // again rather than deadlocking.
  static std::recursive_mutex lock;
  std::lock_guard<std::recursive_mutex> hold(lock);
  try {
    TraceCall(function, arguments);
    Fault fault = NextFault(function, arguments);
    switch (fault.kind) {
      case Fault::Fail:
        return fault.code;
      case Fault::Die:
        Die();
      case Fault::DieMidway:
        dieMidway = true;
        body();
        Die();
      // The body's effects stand, for example a written image file, and the call still reports the
      // injected code.
      case Fault::FailAfter:
        body();
        return fault.code;
      case Fault::None:
        break;
    }
    return body();
  } catch (const ApiError& e) {
    return e.Code();
  } catch (const platform::PlatformError& e) {
    return CodeOf(e);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  } catch (...) {
    return kFail;
  }
}

}  // namespace xdwapi
