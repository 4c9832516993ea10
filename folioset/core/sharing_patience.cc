#include "folioset/core/sharing_patience.h"

#include <chrono>

namespace folioset {
namespace {

// Long beside a reader's open, short beside a viewer that keeps the file.
constexpr std::chrono::milliseconds kPatience{1500};
constexpr std::chrono::milliseconds kPause{25};

shared::WaitClock* g_clock = nullptr;

shared::WaitClock& CurrentClock() { return g_clock ? *g_clock : shared::WaitClock::Real(); }

}  // namespace

SharingPatience::SharingPatience() : clock_(CurrentClock()), deadline_(clock_.Now() + kPatience) {}

bool SharingPatience::Again() {
  if (clock_.Now() >= deadline_) return false;
  clock_.Sleep(kPause);
  return true;
}

void SharingPatience::UseClock(shared::WaitClock* clock) { g_clock = clock; }

}  // namespace folioset
