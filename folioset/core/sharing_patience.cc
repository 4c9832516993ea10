#include "folioset/core/sharing_patience.h"

#include <thread>

namespace folioset {
namespace {

// Long beside a reader's open, short beside a viewer that keeps the file.
constexpr std::chrono::milliseconds kPatience{1500};
constexpr std::chrono::milliseconds kPause{25};

}  // namespace

SharingPatience::SharingPatience() : deadline_(std::chrono::steady_clock::now() + kPatience) {}

bool SharingPatience::Again() {
  if (std::chrono::steady_clock::now() >= deadline_) return false;
  std::this_thread::sleep_for(kPause);
  return true;
}

}  // namespace folioset
