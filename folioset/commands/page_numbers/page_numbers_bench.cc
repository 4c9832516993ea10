// "pagenum" on binders of 200, 1,000 and 5,000 pages (documents of 20 pages):
// the processor time per page, which stays flat as the binder grows when the
// command's own work per page is flat. Each binder is numbered twice per round
// (the second run also removes and replaces the first run's numbers); the
// figure is the median of several rounds that interleave the sizes, so that a
// busy spell of the machine neither counts alone nor falls on one size.
// Processor time, not the clock: on a shared machine the clock also counts the
// waits for a core and for the disk. Linux only (getrusage, mallopt).
//   cmake --build build/linux --target page_numbers_bench && out/linux/bench/page_numbers_bench [documents...]
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "folioset/commands/common/commands.h"
#include "folioset/testsupport/binder_fixture.h"
#include "platform/console.h"
#include "testsupport/temp_folder.h"

namespace {

using namespace folioset::fixture;

constexpr int kPagesEach = 20;
constexpr int kRounds = 7;

// Processor time of this process, user and system.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double SecondsPerPage(const testsupport::TempFolder& folder, int documents) {
  std::vector<xdwformat::Document> docs;
  for (int d = 1; d <= documents; ++d) docs.push_back(Doc("図面" + std::to_string(d), Pages(kPagesEach)));
  std::string binder = WriteBinder(folder / ("b" + std::to_string(documents) + ".xbd"), std::move(docs));
  platform::ConsoleCapture quiet;
  const double start = CpuSeconds();
  folioset::Program::PageNum({"pagenum", binder});
  folioset::Program::PageNum({"pagenum", binder});
  return (CpuSeconds() - start) / (documents * kPagesEach);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Memory once touched stays with the process, so that every size runs on
  // warm memory after the first round: otherwise only the large binders pay
  // for fresh pages, a cost of the machine (high on a virtual one) and not of
  // the command.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  testsupport::TempFolder folder;
  std::vector<int> sizes = {10, 50, 250};  // documents, unless given
  if (argc > 1) sizes.clear();
  for (int i = 1; i < argc; ++i) sizes.push_back(std::max(1, std::atoi(argv[i])));
  std::vector<std::vector<double>> samples(sizes.size());
  for (int round = 0; round < kRounds; ++round)
    for (std::size_t i = 0; i < sizes.size(); ++i) samples[i].push_back(SecondsPerPage(folder, sizes[i]));
  double lowest = 0, highest = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const double perPage = Median(samples[i]);
    std::printf("pagenum twice, %4d pages: %.3f ms of processor time per page (median of %d rounds)\n", sizes[i] * kPagesEach,
                perPage * 1000, kRounds);
    lowest = i == 0 ? perPage : std::min(lowest, perPage);
    highest = i == 0 ? perPage : std::max(highest, perPage);
  }
  std::printf("largest per-page cost %.2f times the smallest (flat is 1.00)\n", highest / lowest);
  return 0;
}
