#include "folioset/testsupport/file_holder.h"

#include <chrono>
#include <thread>

#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "testsupport/build_paths.h"

namespace folioset::fixture {

Holder::Holder(const std::string& file, const std::string& share) : stop_(file + ".stop-holding") {
  const std::string ready = file + ".held";
  platform::ProcessOptions options;
  options.program = ::testsupport::ExecutablePath(::testsupport::StandinsFolder(), "xdwhold");
  options.arguments = {file, "--share", share, "--ready-file", ready, "--stop-file", stop_};
  process_.emplace(options);
  // Waits at most 400 × 50 ms, about 20 s. If the ready file never appears, Held() is false and no
  // delete is tried.
  for (int i = 0; i < 400 && !platform::FileExists(ready); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  held_ = platform::FileExists(ready);
  // The holder may still be closing the ready file it has just written.
  for (int i = 0; held_ && i < 100; ++i) {
    try {
      platform::DeleteFile(ready);
      break;
    } catch (const platform::PlatformError&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
}

Holder::~Holder() {
  platform::WriteAllBytes(stop_, "");
  (*process_)->WaitForExit(std::chrono::seconds(20));
  process_.reset();
  platform::DeleteFile(stop_);
}

}  // namespace folioset::fixture
