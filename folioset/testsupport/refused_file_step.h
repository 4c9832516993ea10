#pragma once
// Test-only: while it lives, one file step of this process ("<step> <path>",
// as the platform's file-step seam names it) fails as the system would fail
// it, after letting it through `passes` times.
#include <string>

namespace folioset::fixture {

class RefusedFileStep {
 public:
  explicit RefusedFileStep(std::string step, int passes = 0);
  ~RefusedFileStep();
  RefusedFileStep(const RefusedFileStep&) = delete;
  RefusedFileStep& operator=(const RefusedFileStep&) = delete;
};

}  // namespace folioset::fixture
