#pragma once
// A refusal inside an export, carrying the result code it ends with.
#include <stdexcept>

namespace xdwapi {

class ApiError : public std::runtime_error {
 public:
  explicit ApiError(int code) : std::runtime_error("xdwapi"), code_(code) {}
  int Code() const { return code_; }

 private:
  int code_;
};

inline void Require(bool ok, int code) {
  if (!ok) throw ApiError(code);
}

}  // namespace xdwapi
