// Share modes between processes: the holder is a child program.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "testsupport/build_paths.h"
#include "testsupport/helper_process.h"
#include "testsupport/temp_folder.h"

namespace platform {
namespace {

// A hold_file child and the first line it writes.
class Holder {
 public:
  // Starts the hold_file helper with the path and a mode word, and records the helper's first
  // output line, read as UTF-16, under the mutex.
  Holder(const std::string& path, const std::string& mode)
      : process_({testsupport::ExecutablePath(testsupport::TestsFolder(), "hold_file"), {path, mode}, true}) {
    process_->ReadUtf16Lines([this](std::string line) {
      std::lock_guard<std::mutex> lock(mutex_);
      // Keeps the first line only.
      if (first_.empty()) first_ = line;
      arrived_.notify_all();
    });
  }
  std::string FirstLine() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Waits up to sixty seconds; on a timeout the empty string comes back and the test's
    // comparison fails instead of hanging.
    arrived_.wait_for(lock, std::chrono::seconds(60), [&] { return !first_.empty(); });
    return first_;
  }
  void Release() {
    // Kills the helper and waits for it to exit, so that its hold is gone before the caller
    // reopens the file.
    process_->KillTree();
    process_->WaitForExit();
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string first_;
  // Last, so that it is ended, and its reader joined, before what the reader uses goes.
  testsupport::HelperProcess process_;
};

TEST(FileBetweenProcesses, AHolderInAnotherProcessRefusesASecondHolder) {
  testsupport::TempFolder temp;
  std::string path = temp.Write("marker", "owner");
  Holder holder(path, "holder");
  ASSERT_EQ(holder.FirstLine(), "held");
  try {
    // The child's hold must refuse a second read-write opener that shares only reading, and the
    // failure must be of the SharingViolation kind.
    File::Open(path, Access::ReadWrite, Share::Read, Disposition::OpenExisting);
    FAIL() << "second holder allowed";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.Kind(), ErrorKind::SharingViolation) << e.what();
  }
  EXPECT_THROW(File::Open(path, Access::ReadWrite, Share::None, Disposition::OpenExisting), PlatformError);
  // Reading with full sharing still works beside the child's hold.
  EXPECT_EQ(ReadAllBytes(path), "owner");
  holder.Release();  // a killed holder lets go too
  File::Open(path, Access::ReadWrite, Share::None, Disposition::OpenExisting);
}

TEST(FileBetweenProcesses, AnotherProcessIsRefusedWhileWeHoldTheFile) {
  testsupport::TempFolder temp;
  std::string path = temp.Write("marker", "owner");
  // Held read-write, sharing only reading; the child's answer in each mode shows which opens
  // another process is refused.
  File held = File::Open(path, Access::ReadWrite, Share::Read, Disposition::OpenExisting);
  EXPECT_EQ(Holder(path, "holder").FirstLine(), "refused");
  EXPECT_EQ(Holder(path, "exclusive").FirstLine(), "refused");
  EXPECT_EQ(Holder(path, "reader").FirstLine(), "held");
}

}  // namespace
}  // namespace platform
