#pragma once
// Test-only: while it lives, the copy that this process makes after letting
// `passes` copies through is cut short, ending without an error after half of
// its source (the platform's file-step seam), as a copy that the system
// reported done but that never reached its end.
namespace folioset::fixture {

class ShortCopy {
 public:
  explicit ShortCopy(int passes = 0);
  ~ShortCopy();
  ShortCopy(const ShortCopy&) = delete;
  ShortCopy& operator=(const ShortCopy&) = delete;
};

}  // namespace folioset::fixture
