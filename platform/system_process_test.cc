// What SetEnv changes is seen by children started afterwards.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "platform/process.h"
#include "platform/system.h"
#include "testsupport/build_paths.h"
#include "testsupport/helper_process.h"

namespace platform {
namespace {

// Runs print_env with the variable name and collects its output lines. The lines arrive on the
// reader thread, hence the mutex. The function waits for both the exit and the end of the stream
// before reading them.
std::string ChildSees(const std::string& name) {
  testsupport::HelperProcess owner(
      {testsupport::ExecutablePath(testsupport::TestsFolder(), "print_env"), {name}, true});
  Process& child = *owner;
  std::mutex mutex;
  std::vector<std::string> lines;
  child.ReadUtf16Lines([&](std::string line) {
    std::lock_guard<std::mutex> lock(mutex);
    lines.push_back(std::move(line));
  });
  EXPECT_EQ(child.WaitForExit(), 0);
  EXPECT_TRUE(child.WaitForOutputEnd(std::chrono::seconds(60)));
  std::lock_guard<std::mutex> lock(mutex);
  return lines.size() == 1 ? lines[0] : "<no single line>";
}

TEST(SystemBetweenProcesses, ChildrenInheritWhatSetEnvSet) {
  const std::string name = "QM_PLATFORM_INHERITED";
  // This must come before SetEnv, because the variable stays set in this process from then on.
  EXPECT_EQ(ChildSees(name), "<unset>");
  SetEnv(name, "inherited value");
  EXPECT_EQ(ChildSees(name), "inherited value");
}

}  // namespace
}  // namespace platform
