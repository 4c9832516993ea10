#pragma once
// Which old page of a binder document a fresh print's page stands for: the
// one rule that "update" carries notes by and "diff" compares by, so that the
// two never disagree on which old page is which.
#include <string>
#include <vector>

namespace folioset::Program {

// Fresh pages paired with old pages of the same layout (letter case aside),
// each old page taken once, the first unused one in page order. An old page
// without a recorded layout (added by hand) pairs with nothing.
struct PagePairing {
  std::vector<int> PartnerOf;   // per fresh page: the old page from 1, or 0
  std::vector<int> LeftOver;    // old pages no fresh page took, in page order
  bool operator==(const PagePairing&) const = default;
};
// Only the first `oldPages` recorded layouts are candidates.
PagePairing PairByLayout(const std::vector<std::string>& freshLayouts, const std::vector<std::string>& oldLayouts,
                         int oldPages);

}  // namespace folioset::Program
