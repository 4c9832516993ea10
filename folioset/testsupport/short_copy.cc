/*
 * Cuts one copy short through the file-step hook, counting only copy steps.
 */
#include "folioset/testsupport/short_copy.h"

#include <string>

#include "platform/file_steps.h"

namespace folioset::fixture {
namespace {

int g_passes = 0;

void CutTheCopy(platform::FileStep step, const std::string&) {
  // Post-decrement: with passes = 1, the first copy passes and the second is cut. Later copies see
  // negative counts and pass.
  if (step != platform::FileStep::Copy || g_passes-- != 0) return;
  platform::CutThisCopyShort();
}

}  // namespace

ShortCopy::ShortCopy(int passes) {
  g_passes = passes;
  platform::SetFileStepHook(CutTheCopy);
}

ShortCopy::~ShortCopy() { platform::SetFileStepHook(nullptr); }

}  // namespace folioset::fixture
