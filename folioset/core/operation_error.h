#pragma once
// Folioset's own failures: one kind, carrying the finished message that the
// command boundary prints. Platform failures are platform::PlatformError.
#include <optional>
#include <stdexcept>
#include <string>

namespace folioset {

class OperationError : public std::runtime_error {
 public:
  explicit OperationError(const std::string& message, std::optional<int> resultCode = std::nullopt)
      : std::runtime_error(message), resultCode_(resultCode) {}
  // The result code of the DocuWorks call that failed, when one did.
  std::optional<int> ResultCode() const { return resultCode_; }

 private:
  std::optional<int> resultCode_;
};

}  // namespace folioset
