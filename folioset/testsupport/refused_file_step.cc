/*
 * Installs a hook that throws a PlatformError on the step whose "<name> <path>" equals the given
 * text once its passes are used up; any other step goes through.
 */
#include "folioset/testsupport/refused_file_step.h"

#include "platform/error.h"
#include "platform/file_steps.h"

namespace folioset::fixture {
namespace {

std::string g_step;
int g_passes = 0;

void RefuseTheStep(platform::FileStep step, const std::string& path) {
  if (std::string(platform::FileStepName(step)) + " " + path != g_step) return;
  // With passes = 2, the first two matches go through and every later one throws.
  if (g_passes > 0) {
    --g_passes;
    return;
  }
  throw platform::PlatformError(platform::ErrorKind::Other, "refused by the test: " + g_step);
}

}  // namespace

RefusedFileStep::RefusedFileStep(std::string step, int passes) {
  g_step = std::move(step);
  g_passes = passes;
  platform::SetFileStepHook(RefuseTheStep);
}

RefusedFileStep::~RefusedFileStep() { platform::SetFileStepHook(nullptr); }

}  // namespace folioset::fixture
