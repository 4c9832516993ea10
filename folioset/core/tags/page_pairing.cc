/*
 * Pairs each fresh page, in order, with the first old page not yet taken whose recorded layout
 * equals its own, ignoring case. Fresh pages with no such page get 0, and the old pages that no
 * fresh page took are collected afterwards.
 */
#include "folioset/core/tags/page_pairing.h"

#include <algorithm>

#include "text/compare.h"

namespace folioset::Program {

PagePairing PairByLayout(const std::vector<std::string>& freshLayouts, const std::vector<std::string>& oldLayouts,
                         int oldPages) {
  // A negative oldPages makes this negative. The max below then keeps the flags at size zero, so
  // both loops skip.
  const int candidates = std::min<int>(static_cast<int>(oldLayouts.size()), oldPages);
  std::vector<bool> used(static_cast<std::size_t>(std::max(candidates, 0)), false);
  PagePairing pairing;
  for (const std::string& layout : freshLayouts) {
    int partner = 0;
    // Stopping at the first match makes duplicate layouts pair in page order, so a later fresh
    // page moves on to the next unused copy.
    for (int j = 1; j <= candidates && partner == 0; ++j) {
      const std::string& recorded = oldLayouts[j - 1];
      if (!used[j - 1] && !recorded.empty() && text::EqualsIgnoreCase(recorded, layout)) partner = j;
    }
    if (partner != 0) used[partner - 1] = true;
    pairing.PartnerOf.push_back(partner);
  }
  for (int j = 1; j <= candidates; ++j)
    if (!used[j - 1]) pairing.LeftOver.push_back(j);
  return pairing;
}

}  // namespace folioset::Program
