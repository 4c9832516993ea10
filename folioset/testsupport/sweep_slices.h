#pragma once
// The slices of a fault sweep: its points cut into contiguous ranges, one
// test each, so that no single test runs long and sharding spreads them.
//
//   struct Case { const char* name; int slices; ... };
//   INSTANTIATE_TEST_SUITE_P(Each, MySweep, ::testing::ValuesIn(fixture::EverySlice<Case>({...})),
//                            fixture::SliceTestName());
#include <ostream>
#include <string>
#include <vector>

namespace folioset::fixture {

// The `index`-th (from 0) of `count` contiguous ranges of a sweep's points.
struct SweepSlice {
  int index = 0;
  int count = 1;

  std::string Name() const { return std::to_string(index + 1) + "of" + std::to_string(count); }
};

// The slices of one sweep cut in `count`.
inline std::vector<SweepSlice> Slices(int count) {
  std::vector<SweepSlice> slices;
  for (int i = 0; i < count; ++i) slices.push_back({i, count});
  return slices;
}

// One case of a table of sweeps and one slice of its points.
template <class Case>
struct Sliced {
  Case sweep;
  SweepSlice slice;
};

// What a failed test names as its parameter.
template <class Case>
void PrintTo(const Sliced<Case>& sliced, std::ostream* out) {
  *out << sliced.sweep.name << ", slice " << sliced.slice.Name();
}
inline void PrintTo(const SweepSlice& slice, std::ostream* out) { *out << "slice " << slice.Name(); }

// Every case once for each of the slices it is cut in (its member `slices`).
template <class Case>
std::vector<Sliced<Case>> EverySlice(const std::vector<Case>& cases) {
  std::vector<Sliced<Case>> sliced;
  for (const Case& c : cases)
    for (SweepSlice slice : Slices(c.slices)) sliced.push_back({c, slice});
  return sliced;
}

// The test's name from its parameter: "<case's name>_<k>of<n>", or "<k>of<n>"
// for a slice alone.
struct SliceTestName {
  template <class ParamInfo>
  std::string operator()(const ParamInfo& info) const {
    if constexpr (requires { info.param.sweep; })
      return std::string(info.param.sweep.name) + "_" + info.param.slice.Name();
    else
      return info.param.Name();
  }
};

}  // namespace folioset::fixture
