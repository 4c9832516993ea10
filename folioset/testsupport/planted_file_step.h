#pragma once
// Test-only: while it lives, `plant` runs once just before one file step of
// this process ("<step> <path>", as the platform's file-step seam names it),
// as another user of the folder would act at that moment; the step then goes
// on as usual.
#include <functional>
#include <string>

namespace folioset::fixture {

class PlantedFileStep {
 public:
  PlantedFileStep(std::string step, std::function<void()> plant);
  ~PlantedFileStep();
  PlantedFileStep(const PlantedFileStep&) = delete;
  PlantedFileStep& operator=(const PlantedFileStep&) = delete;
  bool Planted() const;
};

}  // namespace folioset::fixture
