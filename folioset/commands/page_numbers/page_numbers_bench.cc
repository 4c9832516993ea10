// "pagenum" on a binder of 1,000 pages in 50 documents and on one of 200
// pages: the time per page, which must stay flat as the binder grows.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "folioset/commands/common/commands.h"
#include "folioset/testsupport/test_binders.h"
#include "platform/console.h"
#include "testsupport/temp_folder.h"

namespace {

using namespace folioset::testbinders;

double SecondsPerPage(const testsupport::TempFolder& folder, int documents, int pagesEach) {
  std::vector<xdwformat::Document> docs;
  for (int d = 1; d <= documents; ++d) docs.push_back(Doc("図面" + std::to_string(d), Pages(pagesEach)));
  std::string binder = WriteBinder(folder / ("b" + std::to_string(documents) + ".xbd"), std::move(docs));
  platform::ConsoleCapture quiet;
  auto start = std::chrono::steady_clock::now();
  // Twice: the second run also removes and replaces the first run's numbers.
  folioset::Program::PageNum({"pagenum", binder});
  folioset::Program::PageNum({"pagenum", binder});
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count() / (documents * pagesEach);
}

}  // namespace

int main() {
  testsupport::TempFolder folder;
  double small = SecondsPerPage(folder, 10, 20);
  double large = SecondsPerPage(folder, 50, 20);
  std::printf("pagenum twice,  200 pages: %.3f ms per page\n", small * 1000);
  std::printf("pagenum twice, 1000 pages: %.3f ms per page (%.2f times the small binder's)\n", large * 1000,
              large / small);
  return 0;
}
