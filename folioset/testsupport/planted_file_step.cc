/*
 * Installs a hook that compares each step's "<name> <path>" text with the one given and runs the
 * plant on the first match only. g_planted blocks later matches and answers Planted().
 */
#include "folioset/testsupport/planted_file_step.h"

#include <utility>

#include "platform/file_steps.h"

namespace folioset::fixture {
namespace {

std::string g_step;
std::function<void()> g_plant;
bool g_planted = false;

void PlantAtTheStep(platform::FileStep step, const std::string& path) {
  if (g_planted || std::string(platform::FileStepName(step)) + " " + path != g_step) return;
  g_planted = true;
  g_plant();
}

}  // namespace

PlantedFileStep::PlantedFileStep(std::string step, std::function<void()> plant) {
  g_step = std::move(step);
  g_plant = std::move(plant);
  g_planted = false;
  platform::SetFileStepHook(PlantAtTheStep);
}

PlantedFileStep::~PlantedFileStep() {
  platform::SetFileStepHook(nullptr);
  g_plant = nullptr;
}

bool PlantedFileStep::Planted() const { return g_planted; }

}  // namespace folioset::fixture
