#pragma once
// Folioset's own failures: one kind, carrying the finished message that the
// command boundary prints. Platform failures are platform::PlatformError.
#include <stdexcept>
#include <string>

namespace folioset {

class OperationError : public std::runtime_error {
 public:
  explicit OperationError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace folioset
