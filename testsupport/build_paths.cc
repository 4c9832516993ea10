#include "testsupport/build_paths.h"

#include <stdexcept>

#include "platform/folders.h"
#include "platform/path.h"
#include "platform/system.h"

namespace testsupport {

std::string OutFolder() {
  if (auto out = platform::GetEnv("QM_OUT")) return *out;
  return platform::ParentOf(platform::ProgramFolder());  // tests live in out/<target>/tests
}

std::string BinFolder() { return platform::CombinePath(OutFolder(), "bin"); }
std::string StandinsFolder() { return platform::CombinePath(OutFolder(), "standins"); }
std::string TestsFolder() { return platform::CombinePath(OutFolder(), "tests"); }

std::string SourceFolder() {
  if (auto src = platform::GetEnv("QM_SOURCE")) return *src;
  throw std::runtime_error("QM_SOURCE is not set (run the tests through ctest)");
}

std::string ExecutablePath(const std::string& folder, const std::string& name) {
  return platform::CombinePath(folder, name + std::string(platform::kExecutableSuffix));
}

}  // namespace testsupport
