// "update" on binders of 10 and 100 documents whose drawings (4 MB each) are
// unchanged but one: the run's time beside sha256sum over the same drawings.
// The digests should be the only cost that grows with the binder.
//   cmake --build build/linux --target update_bench && out/linux/bench/update_bench
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "folioset/testsupport/binder_fixture.h"
#include "folioset/commands/common/commands.h"
#include "folioset/core/cache/built_cache.h"
#include "folioset/core/shared_helpers.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "testsupport/capture_script.h"
#include "testsupport/temp_folder.h"
#include "testsupport/user_folders.h"

namespace {

using namespace folioset;

// Elapsed time of f, in seconds, on the steady clock, so that wall-clock adjustments cannot skew
// it.
double Seconds(const std::function<void()>& f) {
  auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Row {
  double update = 0;
  double sha256sum = 0;
};

// Builds a binder of one-page documents, each tagged with its drawing, one layout and that
// drawing's digest, then changes d1.dwg so that only document 1 is out of date. It times one
// update, then sha256sum over the same drawings.
Row Measure(int documents) {
  testsupport::TempFolder tmp;
  testsupport::UserFolders folders(tmp.Path());
  testsupport::CaptureScript script(tmp.Path());
  std::string binder = tmp / "Set.xbd";
  std::vector<xdwformat::Document> docs;
  std::string list;
  for (int d = 1; d <= documents; ++d) {
    std::string dwg = tmp / ("d" + std::to_string(d) + ".dwg");
    // Each drawing is a header that carries its number, so the contents differ, followed by 4 <<
    // 20 = 4,194,304 bytes of 'x'.
    std::string body = "QMDWG 1\n# " + std::to_string(d) + "\n" + std::string(4 << 20, 'x') + "\n";
    platform::WriteAllBytes(dwg, body);
    list += " '" + dwg + "'";
    fixture::FixturePage page{.tag = fixture::TagBytes({dwg, "Layout1", Program::Sha256(dwg)}),
                     .notes = {"note"},
                     .width = fixture::kA3Long,
                     .height = fixture::kA4Long};
    docs.push_back(fixture::Doc("doc" + std::to_string(d), fixture::Pages(fixture::TellApart({page}))));
  }
  fixture::WriteBinder(binder, docs);
  // This is rewritten after the binder records its digest, so only document 1 no longer matches.
  platform::WriteAllBytes(tmp / "d1.dwg", "QMDWG 1\n# changed\n" + std::string(4 << 20, 'y') + "\n");

  Row row;
  std::vector<std::string> args = {"update", binder, "--capture", testsupport::CaptureScript::Program()};
  row.update = Seconds([&] {
    // Silences the update's console output so that printing does not enter the timing.
    platform::ConsoleCapture quiet;
    if (Program::Update(args) != 0) std::printf("update did not succeed\n");
  });
  row.sha256sum = Seconds([&] {
    if (std::system(("sha256sum" + list + " > /dev/null").c_str()) != 0) std::printf("sha256sum failed\n");
  });
  // Clears what the update cached for this binder.
  BuiltCache::DropAll(binder);
  return row;
}

}  // namespace

int main() {
  Row ten = Measure(10);
  Row hundred = Measure(100);
  std::printf("documents  update s  sha256sum s  ratio\n");
  // The ratio is update time over sha256sum time; the growth line below compares the 100-document
  // run with the 10-document run.
  std::printf("%9d  %8.3f  %11.3f  %5.2f\n", 10, ten.update, ten.sha256sum, ten.update / ten.sha256sum);
  std::printf("%9d  %8.3f  %11.3f  %5.2f\n", 100, hundred.update, hundred.sha256sum,
              hundred.update / hundred.sha256sum);
  std::printf("growth 10 -> 100: update x%.1f, sha256sum x%.1f\n", hundred.update / ten.update,
              hundred.sha256sum / ten.sha256sum);
  return 0;
}
