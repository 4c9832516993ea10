#pragma once
// Failures of the operating system, carrying what kind they are (callers branch
// on it) and the platform's own message text.
#include <stdexcept>
#include <string>

namespace platform {

enum class ErrorKind { AccessDenied, SharingViolation, NotFound, Other };

class PlatformError : public std::runtime_error {
 public:
  PlatformError(ErrorKind kind, const std::string& message, long code = 0)
      : std::runtime_error(message), kind_(kind), code_(code) {}
  ErrorKind Kind() const { return kind_; }
  // The native code (GetLastError or errno), 0 when there is none.
  long Code() const { return code_; }

 private:
  ErrorKind kind_;
  long code_;
};

}  // namespace platform
