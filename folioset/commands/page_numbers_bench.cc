// "pagenum" on binders of 200, 1,000 and 5,000 pages (documents of 20 pages):
// the time per page, which stays flat as the binder grows when the command's
// own work per page is flat. Each binder is numbered twice per round (the
// second run also removes and replaces the first run's numbers); the figure
// is the median of several rounds, so that a busy moment of the machine does
// not count.
//   cmake --build build/linux --target page_numbers_bench && out/linux/bench/page_numbers_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "folioset/commands/commands.h"
#include "folioset/commands/test_binders.h"
#include "platform/console.h"
#include "testsupport/temp_folder.h"

namespace {

using namespace folioset::testbinders;

constexpr int kPagesEach = 20;
constexpr int kRounds = 5;

double SecondsPerPage(const testsupport::TempFolder& folder, int documents) {
  std::vector<xdwformat::Document> docs;
  for (int d = 1; d <= documents; ++d) docs.push_back(Doc("図面" + std::to_string(d), Pages(kPagesEach)));
  std::string binder = WriteBinder(folder / ("b" + std::to_string(documents) + ".xbd"), std::move(docs));
  platform::ConsoleCapture quiet;
  auto start = std::chrono::steady_clock::now();
  folioset::Program::PageNum({"pagenum", binder});
  folioset::Program::PageNum({"pagenum", binder});
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count() / (documents * kPagesEach);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main() {
  testsupport::TempFolder folder;
  const int sizes[] = {10, 50, 250};  // documents
  std::vector<std::vector<double>> samples(std::size(sizes));
  // Rounds interleave the sizes, so that a slow spell of the machine falls on all of them.
  for (int round = 0; round < kRounds; ++round)
    for (std::size_t i = 0; i < std::size(sizes); ++i) samples[i].push_back(SecondsPerPage(folder, sizes[i]));
  double lowest = 0, highest = 0;
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    const double perPage = Median(samples[i]);
    std::printf("pagenum twice, %4d pages: %.3f ms per page (median of %d rounds)\n", sizes[i] * kPagesEach,
                perPage * 1000, kRounds);
    lowest = i == 0 ? perPage : std::min(lowest, perPage);
    highest = i == 0 ? perPage : std::max(highest, perPage);
  }
  std::printf("largest per-page cost %.2f times the smallest (flat is 1.00)\n", highest / lowest);
  return 0;
}
