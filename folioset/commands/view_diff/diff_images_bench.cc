// The image work of "diff" on the largest page it reads (A1 at 196 dpi, just
// under 30,000,000 pixels): two rendered BMPs read into ink, compared with
// their overlay, and the three RGB PNG files written; beside the same steps
// done by OpenCV through Python, each in a process of its own so that each
// peak memory is its own. Linux only (peak memory from getrusage).
//
//   cmake --build build/linux --target diff_images_bench && out/linux/bench/diff_images_bench
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "folioset/core/raster/raster.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/process.h"
#include "testsupport/temp_folder.h"

namespace {

using folioset::Raster::ByteArray;

constexpr int kDpi = 196;
constexpr std::int32_t kWidth = (84100 * kDpi + 1270) / 2540;   // A1 landscape
constexpr std::int32_t kHeight = (59400 * kDpi + 1270) / 2540;

const char kPython[] = R"(
import resource, sys, time
import cv2
import numpy as np

old_path, new_path, out = sys.argv[1:4]
start = time.perf_counter()

def ink(path):
    grey = cv2.cvtColor(cv2.imread(path, cv2.IMREAD_COLOR), cv2.COLOR_BGR2GRAY)
    return grey < 200

old, new = ink(old_path), ink(new_path)
kernel = np.ones((3, 3), np.uint8)
grown_old = cv2.dilate(old.view(np.uint8), kernel).astype(bool)
grown_new = cv2.dilate(new.view(np.uint8), kernel).astype(bool)
added = new & ~old & ~grown_old
removed = old & ~new & ~grown_new
both = old | new
changed = int(added.sum() + removed.sum())
union = int(both.sum())

shape = old.shape + (3,)
overlay = np.full(shape, 255, np.uint8)
overlay[both] = (0, 0, 0)
overlay[added] = (210, 118, 25)    # BGR
overlay[removed] = (47, 47, 211)
old_rgb = np.full(shape, 255, np.uint8)
old_rgb[old] = (0, 0, 0)
old_rgb[removed] = (47, 47, 211)
new_rgb = np.full(shape, 255, np.uint8)
new_rgb[new] = (0, 0, 0)
new_rgb[added] = (210, 118, 25)
params = [cv2.IMWRITE_PNG_COMPRESSION, 6, cv2.IMWRITE_PNG_STRATEGY, cv2.IMWRITE_PNG_STRATEGY_DEFAULT]
for name, picture in (("old", old_rgb), ("new", new_rgb), ("diff", overlay)):
    cv2.imwrite(out + "/py_" + name + ".png", picture, params)
elapsed = time.perf_counter() - start
print("%.1f %d %d %d" % (elapsed * 1000, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss, changed, union))
)";

// A drawing of lines; `shift` moves every fifth line by that many pixels.
ByteArray Drawing(int shift) {
  ByteArray rgb(std::size_t(kWidth) * kHeight * 3, 255);
  auto ink = [&](std::int32_t x, std::int32_t y) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    std::size_t at = (std::size_t(y) * kWidth + x) * 3;
    rgb[at] = rgb[at + 1] = rgb[at + 2] = 0;
  };
  for (int line = 0; line * 37 < kHeight; ++line) {
    int dy = line % 5 == 0 ? shift : line % 5 == 1 ? (shift ? 1 : 0) : 0;
    for (std::int32_t x = 0; x < kWidth; ++x) ink(x, line * 37 + dy);
  }
  for (int line = 0; line * 53 < kWidth; ++line) {
    int dx = line % 5 == 0 ? shift : 0;
    for (std::int32_t y = 0; y < kHeight; ++y) ink(line * 53 + dx, y);
  }
  for (std::int32_t y = 0; y < kHeight; ++y) ink(y * kWidth / kHeight + shift, y);
  return rgb;
}

long PeakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The steps of "diff" for one pair, as it does them.
int RunOurs(const std::string& oldBmp, const std::string& newBmp, const std::string& out) {
  auto start = std::chrono::steady_clock::now();
  folioset::Raster::Ink oldInk = folioset::Raster::ReadBmpAsInk(oldBmp);
  folioset::Raster::Ink newInk = folioset::Raster::ReadBmpAsInk(newBmp);
  auto read = std::chrono::steady_clock::now();
  folioset::Raster::Compared c = folioset::Raster::Compare(oldInk, newInk);
  auto compared = std::chrono::steady_clock::now();
  oldInk = {};
  newInk = {};
  folioset::Raster::WritePngCore(platform::CombinePath(out, "old.png"), c.OldRgb, c.Width, c.Height, 3);
  folioset::Raster::WritePngCore(platform::CombinePath(out, "new.png"), c.NewRgb, c.Width, c.Height, 3);
  folioset::Raster::WritePngCore(platform::CombinePath(out, "diff.png"), c.Overlay, c.Width, c.Height, 3);
  auto end = std::chrono::steady_clock::now();
  auto ms = [](auto from, auto to) { return std::chrono::duration<double, std::milli>(to - from).count(); };
  std::printf("%.1f %ld %d %.0f %.0f %.0f\n", ms(start, end), PeakKb(), c.ChangedPixels, ms(start, read),
              ms(read, compared), ms(compared, end));
  return 0;
}

std::string RunChild(const std::string& program, const std::vector<std::string>& args, const std::string& output) {
  platform::ProcessOptions options;
  options.program = program;
  options.arguments = args;
  options.stdoutFile = output;
  platform::Process child = platform::Process::Start(options);
  if (child.WaitForExit() != 0) return "";
  return platform::ReadAllBytes(output);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "ours") return RunOurs(argv[2], argv[3], argv[4]);

  testsupport::TempFolder folder;
  const std::string oldBmp = folder / "old.bmp", newBmp = folder / "new.bmp";
  folioset::Raster::WriteBmp24(oldBmp, Drawing(0), kWidth, kHeight, kDpi);
  folioset::Raster::WriteBmp24(newBmp, Drawing(3), kWidth, kHeight, kDpi);
  const std::string script = folder.Write("pipeline.py", kPython);
  const double pixels = double(kWidth) * kHeight;
  std::printf("page %dx%d = %.0f pixels at %d dpi, single thread\n", kWidth, kHeight, pixels, kDpi);

  double oursMs = 0, theirsMs = 0;
  long oursKb = 0, theirsKb = 0;
  int oursChanged = 0, theirsChanged = 0;
  const int rounds = 3;
  for (int round = 0; round < rounds; ++round) {
    std::string ours = RunChild(argv[0], {"ours", oldBmp, newBmp, folder.Path()}, folder / "ours.txt");
    std::string theirs = RunChild("/usr/bin/python3", {script, oldBmp, newBmp, folder.Path()}, folder / "theirs.txt");
    double ms = 0, pms = 0;
    long kb = 0, pkb = 0;
    int union_ = 0;
    double readMs = 0, compareMs = 0, pngMs = 0;
    if (std::sscanf(ours.c_str(), "%lf %ld %d %lf %lf %lf", &ms, &kb, &oursChanged, &readMs, &compareMs, &pngMs) != 6 ||
        std::sscanf(theirs.c_str(), "%lf %ld %d %d", &pms, &pkb, &theirsChanged, &union_) != 4) {
      std::printf("a pipeline failed (is python3-opencv installed?)\n%s\n%s\n", ours.c_str(), theirs.c_str());
      return 1;
    }
    std::printf("round %d: ours %.0f ms (read %.0f, compare %.0f, PNG %.0f), %ld MB peak; OpenCV %.0f ms, %ld MB peak\n",
                round + 1, ms, readMs, compareMs, pngMs, kb / 1024, pms, pkb / 1024);
    if (round == 0 || ms < oursMs) oursMs = ms;
    if (round == 0 || pms < theirsMs) theirsMs = pms;
    oursKb = std::max(oursKb, kb);
    theirsKb = std::max(theirsKb, pkb);
  }
  // The budget: two ink masks, two grown masks and three RGB pictures per
  // pixel, plus one PNG's raw and compressed buffers.
  const double budgetMb = pixels * (2 + 2 + 9 + 3 + 1) / (1024.0 * 1024.0);
  std::printf("best of %d: ours %.0f ms, OpenCV %.0f ms: ours takes %.2f of OpenCV's time\n", rounds, oursMs,
              theirsMs, oursMs / theirsMs);
  std::printf("peak memory: ours %ld MB, OpenCV %ld MB, budget about %.0f MB (plus the BMP being read)\n",
              oursKb / 1024, theirsKb / 1024, budgetMb);
  std::printf("changed pixels: ours %d, OpenCV %d\n", oursChanged, theirsChanged);
  return 0;
}
