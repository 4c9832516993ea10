#pragma once
// One layout's single-page document, as a build hands its pages around.
#include <string>

namespace folioset {

struct StagedPage {
  std::string Layout;
  std::string Path;
  bool operator==(const StagedPage&) const = default;
};

}  // namespace folioset
