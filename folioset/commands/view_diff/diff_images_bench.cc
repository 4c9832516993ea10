// The image work of "diff" on the largest page it reads (A1 at 196 dpi, just
// under 30,000,000 pixels), done as "diff" does it: two rendered BMPs read
// into ink a few rows at a time and compared, each row of the three pictures
// going to its RGB PNG file as it is made, so that neither the masks nor the
// pictures lie whole in memory (the copy of the overlay that "diff" paints
// under its change-record band is outside these steps, as the change record
// always was). Each round runs it beside the same steps done by OpenCV
// through Python (one thread), each in a process of its own so that each peak
// memory is its own; the figures are
// medians of the paired rounds, of processor time (steady on a busy machine)
// and of time on the clock. Then the results are checked: the masks
// against the grey rule, the pictures and the changed count against the
// comparison done through masks grown whole (and OpenCV's count), and each
// PNG file byte for byte against the file of its raw image deflated in one
// call, as the files were written before the rows went to deflate one by one.
// Linux only (peak memory from /proc); OpenCV comes from scripts/bench-setup.
//
//   scripts/bench-setup && cmake --build build/linux --target diff_images_bench && out/linux/bench/diff_images_bench
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "folioset/core/raster/compared_rows.h"
#include "folioset/core/raster/ink_rows.h"
#include "folioset/core/raster/raster.h"
#include "folioset/testsupport/raster_reference.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/process.h"
#include "testsupport/temp_folder.h"

namespace {

using folioset::Raster::ByteArray;
namespace Raster = folioset::Raster;

constexpr int kDpi = 196;
constexpr std::int32_t kWidth = (84100 * kDpi + 1270) / 2540;   // A1 landscape
constexpr std::int32_t kHeight = (59400 * kDpi + 1270) / 2540;
constexpr int kRounds = 5;

const char kPython[] = R"(
import sys, time
import cv2
import numpy as np

cv2.setNumThreads(1)
old_path, new_path, out = sys.argv[1:4]
start, start_cpu = time.perf_counter(), time.process_time()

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
elapsed, cpu = time.perf_counter() - start, time.process_time() - start_cpu
peak_kb = int(open("/proc/self/status").read().split("VmHWM:")[1].split()[0])
print("%.1f %.1f %d %d %d" % (elapsed * 1000, cpu * 1000, peak_kb, changed, union))
)";

// A drawing of black lines, with some lines just darker and just lighter than
// the ink threshold and one red line; `shift` moves every fifth line by that
// many pixels.
ByteArray Drawing(int shift) {
  ByteArray rgb(std::size_t(kWidth) * kHeight * 3, 255);
  auto ink = [&](std::int32_t x, std::int32_t y, Raster::Colour c) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    std::size_t at = (std::size_t(y) * kWidth + x) * 3;
    rgb[at] = c.Red;
    rgb[at + 1] = c.Green;
    rgb[at + 2] = c.Blue;
  };
  const Raster::Colour black{0, 0, 0}, justInk{199, 199, 199}, justPaper{200, 200, 200}, red{255, 0, 0};
  for (int line = 0; line * 37 < kHeight; ++line) {
    int dy = line % 5 == 0 ? shift : line % 5 == 1 ? (shift ? 1 : 0) : 0;
    const Raster::Colour c = line % 7 == 3 ? justInk : line % 7 == 5 ? justPaper : black;
    for (std::int32_t x = 0; x < kWidth; ++x) ink(x, line * 37 + dy, c);
  }
  for (int line = 0; line * 53 < kWidth; ++line) {
    int dx = line % 5 == 0 ? shift : 0;
    for (std::int32_t y = 0; y < kHeight; ++y) ink(line * 53 + dx, y, line % 11 == 4 ? red : black);
  }
  for (std::int32_t y = 0; y < kHeight; ++y) ink(y * kWidth / kHeight + shift, y, black);
  return rgb;
}

// The peak resident memory of this process image. Not getrusage's figure,
// which a child keeps from its parent across exec: with the bench's own
// pictures in memory that would be the parent's peak.
long PeakKb() {
  const std::string status = platform::ReadAllBytes("/proc/self/status");
  const std::size_t at = status.find("VmHWM:");
  return at == std::string::npos ? 0 : std::strtol(status.c_str() + at + 6, nullptr, 10);
}

// Processor time of this process, user and system: on a busy machine the
// steady measure, where the clock on the wall also counts the waits for a core.
double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// The steps of "diff" for one pair, as it does them.
int RunOurs(const std::string& oldBmp, const std::string& newBmp, const std::string& out) {
  const double startCpu = CpuMs();
  auto start = std::chrono::steady_clock::now();
  Raster::BmpRows oldRows(oldBmp), newRows(newBmp);
  auto read = std::chrono::steady_clock::now();
  const Raster::Compared c =
      Raster::WriteComparedPngs(oldRows, newRows, platform::CombinePath(out, "old.png"),
                                platform::CombinePath(out, "new.png"), platform::CombinePath(out, "diff.png"));
  auto end = std::chrono::steady_clock::now();
  auto ms = [](auto from, auto to) { return std::chrono::duration<double, std::milli>(to - from).count(); };
  std::printf("%.1f %.1f %ld %d %.0f %.0f\n", ms(start, end), CpuMs() - startCpu, PeakKb(), c.ChangedPixels,
              ms(start, read), ms(read, end));  // opening and checking the files, then the rest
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

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

const char* YesNo(bool ok) { return ok ? "yes" : "NO"; }

// The mask that the grey rule gives for a picture, worked out with the division.
ByteArray InkOfPicture(const ByteArray& rgb) {
  ByteArray mask(rgb.size() / 3);
  for (std::size_t i = 0; i < mask.size(); ++i)
    mask[i] = Raster::Grey(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]) < Raster::kInkBelowGrey;
  return mask;
}

struct Checks {
  bool masks = false, pictures = false, pngs = false;
  int changed = 0;
};

// Our last round's files and our steps again, against the plain ways.
Checks Check(const std::string& oldBmp, const std::string& newBmp, const std::string& out) {
  Checks checks;
  Raster::Ink oldInk = Raster::ReadBmpAsInk(oldBmp);
  Raster::Ink newInk = Raster::ReadBmpAsInk(newBmp);
  checks.masks = oldInk.Mask == InkOfPicture(Drawing(0)) && newInk.Mask == InkOfPicture(Drawing(3));
  Raster::Compared want = folioset::fixture::CompareByGrownMasks(oldInk, newInk);
  {
    const Raster::Compared got = Raster::Compare(oldInk, newInk);
    checks.pictures = got.Overlay == want.Overlay && got.OldRgb == want.OldRgb && got.NewRgb == want.NewRgb &&
                      got.ChangedPixels == want.ChangedPixels;
  }
  checks.changed = want.ChangedPixels;
  checks.pngs = true;
  for (auto [name, picture] : {std::pair{"old.png", &want.OldRgb}, std::pair{"new.png", &want.NewRgb},
                               std::pair{"diff.png", &want.Overlay}}) {
    const bool same = platform::ReadAllBytes(platform::CombinePath(out, name)) ==
                      folioset::fixture::OneShotPng(*picture, want.Width, want.Height, 3);
    if (!same) std::printf("  %s differs from the raw image deflated at once\n", name);
    checks.pngs = checks.pngs && same;
  }
  return checks;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "ours") return RunOurs(argv[2], argv[3], argv[4]);

  testsupport::TempFolder folder;
  const std::string oldBmp = folder / "old.bmp", newBmp = folder / "new.bmp";
  Raster::WriteBmp24(oldBmp, Drawing(0), kWidth, kHeight, kDpi);
  Raster::WriteBmp24(newBmp, Drawing(3), kWidth, kHeight, kDpi);
  const std::string script = folder.Write("pipeline.py", kPython);
  const double pixels = double(kWidth) * kHeight;
  std::printf("page %dx%d = %.0f pixels at %d dpi, one thread each, %d paired rounds\n", kWidth, kHeight, pixels, kDpi,
              kRounds);

  std::vector<double> ours, theirs, ratios, oursCpu, theirsCpu, cpuRatios;
  long oursKb = 0, theirsKb = 0;
  int oursChanged = 0, theirsChanged = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::string mine = RunChild(argv[0], {"ours", oldBmp, newBmp, folder.Path()}, folder / "ours.txt");
    std::string other = RunChild("/usr/bin/python3", {script, oldBmp, newBmp, folder.Path()}, folder / "theirs.txt");
    double ms = 0, cpu = 0, pms = 0, pcpu = 0, readMs = 0, compareMs = 0;
    long kb = 0, pkb = 0;
    int union_ = 0;
    if (std::sscanf(mine.c_str(), "%lf %lf %ld %d %lf %lf", &ms, &cpu, &kb, &oursChanged, &readMs, &compareMs) != 6 ||
        std::sscanf(other.c_str(), "%lf %lf %ld %d %d", &pms, &pcpu, &pkb, &theirsChanged, &union_) != 5) {
      std::printf("a pipeline failed (is OpenCV installed? scripts/bench-setup)\n%s\n%s\n", mine.c_str(),
                  other.c_str());
      return 1;
    }
    std::printf("round %d: ours %.0f ms, %.0f ms processor (headers %.0f, read, compare and PNG %.0f), %ld MiB peak; "
                "OpenCV %.0f ms, %.0f ms processor, %ld MiB peak\n",
                round + 1, ms, cpu, readMs, compareMs, kb / 1024, pms, pcpu, pkb / 1024);
    ours.push_back(ms);
    theirs.push_back(pms);
    ratios.push_back(ms / pms);
    oursCpu.push_back(cpu);
    theirsCpu.push_back(pcpu);
    cpuRatios.push_back(cpu / pcpu);
    oursKb = std::max(oursKb, kb);
    theirsKb = std::max(theirsKb, pkb);
  }
  // Medians of the ratios of each round's pair, which ran side by side in time.
  std::printf("processor time: ours %.0f ms, OpenCV %.0f ms: ours takes %.2f of OpenCV's time\n", Median(oursCpu),
              Median(theirsCpu), Median(cpuRatios));
  std::printf("time on the clock: ours %.0f ms, OpenCV %.0f ms: ours takes %.2f of OpenCV's time\n", Median(ours),
              Median(theirs), Median(ratios));
  std::printf("peak memory: ours %ld MiB, OpenCV %ld MiB: ours takes %.2f of OpenCV's\n", oursKb / 1024,
              theirsKb / 1024, double(oursKb) / double(theirsKb));

  const Checks checks = Check(oldBmp, newBmp, folder.Path());
  std::printf("masks as the grey rule gives them: %s\n", YesNo(checks.masks));
  std::printf("pictures and changed count as through masks grown whole: %s (changed pixels %d; ours %d, OpenCV %d)\n",
              YesNo(checks.pictures), checks.changed, oursChanged, theirsChanged);
  std::printf("PNG files byte-identical to the raw image deflated at once: %s\n", YesNo(checks.pngs));
  const bool ok = checks.masks && checks.pictures && checks.pngs && oursChanged == checks.changed &&
                  theirsChanged == checks.changed;
  return ok ? 0 : 1;
}
