// Throughput of the file digest beside the system's sha256sum on the same file.
//   sha256_bench [file]     without a file, a 256 MiB file of noise is made
//                           in the temporary folder and removed afterwards.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/arguments.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/folders.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/system.h"
#include "shared/file_sha256.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::Access, platform::Disposition, platform::Share;

// 1 << 20 bytes, that is 1,048,576.
constexpr std::int64_t kMiB = 1 << 20;

// Writes whole 1 MiB chunks until at least size bytes are out, so a size that is not a multiple of
// a MiB is rounded up.
void WriteNoise(const std::string& path, std::int64_t size) {
  platform::File file = platform::File::Open(path, Access::Write, Share::None, Disposition::CreateAlways);
  std::vector<std::uint64_t> chunk(kMiB / 8);
  std::uint64_t x = 0x9E3779B97F4A7C15u;
  for (std::int64_t written = 0; written < size; written += kMiB) {
    for (auto& word : chunk) {
      // Each word is the next state of a shift-and-xor generator, so the file holds the same noise
      // on every run without a random source.
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      word = x;
    }
    file.Write(chunk.data(), chunk.size() * 8);
  }
}

// One pass so that neither contender pays for a cold page cache.
void Warm(const std::string& path) {
  platform::File file = platform::File::Open(path, Access::Read, Share::Read, Disposition::OpenExisting);
  std::vector<char> buffer(kMiB);
  while (file.Read(buffer.data(), buffer.size()) > 0) {
  }
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Formats into a 512-byte line, so longer output is cut short by snprintf before it reaches the
// console.
template <typename... T>
void Print(const char* format, T... values) {
  char line[512];
  std::snprintf(line, sizeof line, format, values...);
  platform::WriteLine(line);
}

}  // namespace

int main(int argc, char** argv) {
  auto args = platform::CommandLineArguments(argc, argv);
  std::string path;
  // With no argument the benchmark makes its own file, and only in that case deletes it at the
  // end.
  bool made = args.empty();
  if (made) {
    path = platform::CombinePath(platform::TempFolder(), "sha256_bench_" + platform::NewGuid() + ".bin");
    WriteNoise(path, 256 * kMiB);
  } else {
    path = args[0];
  }
  // The size in MiB used for the rates: the 268,435,456-byte file made here gives 256.
  const double mib = double(platform::FileSize(path)) / double(kMiB);
  Warm(path);

  auto start = Clock::now();
  std::string digest = shared::Sha256(path);
  double ours = Seconds(Clock::now() - start);
  Print("%s  %s", digest.c_str(), path.c_str());

  double theirs = 0;
  try {
    start = Clock::now();
    // The comparison needs /usr/bin/sha256sum. If it cannot start, the reason is printed, and a
    // nonzero exit likewise leaves theirs at 0, which suppresses its lines below.
    platform::Process sum = platform::Process::Start({"/usr/bin/sha256sum", {path}});
    int code = sum.WaitForExit();
    theirs = Seconds(Clock::now() - start);
    if (code != 0) theirs = 0;
  } catch (const std::exception& e) {
    Print("sha256sum could not run: %s", e.what());
  }

  Print("file: %.0f MiB", mib);
  Print("Program::Sha256: %.3f s, %.0f MiB/s", ours, mib / ours);
  if (theirs > 0) {
    Print("sha256sum:       %.3f s, %.0f MiB/s", theirs, mib / theirs);
    // A value above 1 means this program is faster: 2.0 s for sha256sum against 1.0 s here gives
    // 2.00.
    Print("throughput ratio Program::Sha256 / sha256sum: %.2f", theirs / ours);
  }
  if (made) platform::DeleteFile(path);
  return 0;
}
