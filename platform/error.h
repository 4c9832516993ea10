#pragma once
// Failures of the operating system, carrying what kind they are (callers branch
// on it) and the platform's own message text.
#include <stdexcept>
#include <string>

namespace platform {

enum class ErrorKind {
  AccessDenied,
  SharingViolation,
  NotFound,
  // Where only a plain file of one name is taken: a link, a file that has
  // other names too (a hard link), a folder or a device.
  LinkOrSpecialFile,
  Other,
};

class PlatformError : public std::runtime_error {
 public:
  PlatformError(ErrorKind kind, const std::string& message, long code = 0)
      : std::runtime_error(message), kind_(kind), code_(code) {}
  ErrorKind Kind() const { return kind_; }
  // The native code (GetLastError or errno), 0 when there is none.
  long Code() const { return code_; }
  // Whether what failed was a read (an open for reading, a read), not a
  // change: a refused read calls for other advice than a refused write.
  bool Reading() const { return reading_; }
  PlatformError AsRead() const {
    PlatformError read = *this;
    read.reading_ = true;
    return read;
  }

 private:
  ErrorKind kind_;
  long code_;
  bool reading_ = false;
};

// The system's own text for a native code (GetLastError or errno), without the
// trailing line end.
std::string SystemMessage(long code);
ErrorKind KindOfCode(long code);
// Whether a native code says that the disk (or the user's quota) is full.
bool IsDiskFullCode(long code);
// Whether a native code says that something already has the name.
bool IsAlreadyExistsCode(long code);
// The error for a native code; its message is the system's text, then " : " and
// `subject` (the path or name concerned) when there is one, its control
// characters made visible (text::OnOneLine).
PlatformError ErrorFromCode(long code, const std::string& subject = {});
// The LinkOrSpecialFile refusal of `path`.
PlatformError LinkOrSpecialFileError(const std::string& path);
// The refusal, as a failed read of kind NotFound, of a file of data that is a
// folder, a device, a pipe or a socket: "通常のファイルではありません（…） : <path>".
PlatformError NotRegularFileError(const std::string& path);
// The platform's own error for a file that is not there.
PlatformError MissingFileError(const std::string& path);
// ErrorFromCode for the calling thread's last error (GetLastError or errno).
[[noreturn]] void ThrowLastError(const std::string& subject = {});

}  // namespace platform
