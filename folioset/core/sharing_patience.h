#pragma once
// Readers hold a binder only for a moment; a writer that meets one waits for a
// short, bounded while before it gives up, so that a "status" beside it never
// makes it fail.
#include <chrono>

namespace folioset {

class SharingPatience {
 public:
  SharingPatience();
  // After a sharing violation: pauses briefly and answers true while the
  // patience lasts, false once it is used up (the caller then fails).
  bool Again();

 private:
  std::chrono::steady_clock::time_point deadline_;
};

}  // namespace folioset
