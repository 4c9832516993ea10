/*
 * Checks the geometry helpers against hand-worked numbers: ties and negative values in rounding,
 * saturation at the 32-bit limits, clamping against a negative bound, corners of a box turned on
 * an A4 page, and scaling between portrait and landscape.
 */
#include "folioset/commands/common/page_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace folioset {
namespace {

using commands::Corner;

TEST(PageGeometry, RoundingAndTruncationSaturateAndRefuseNaN) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double value;
    std::optional<std::int32_t> truncated, rounded;
  } cases[] = {
      {2.5, 2, 2},          {3.5, 3, 4},
      {-2.5, -2, -2},       {-3.5, -3, -4},
      {2.4999, 2, 2},       {-0.7, 0, -1},
      {1e12, INT32_MAX, INT32_MAX},  {-1e12, INT32_MIN, INT32_MIN},
      {inf, INT32_MAX, INT32_MAX},   {-inf, INT32_MIN, INT32_MIN},
      {nan, std::nullopt, std::nullopt},
  };
  // Here -0.7 truncates to 0 but rounds to -1, and infinities saturate the same way as 1e12 does.
  for (const Case& c : cases) {
    EXPECT_EQ(commands::TruncToInt32(c.value), c.truncated) << c.value;
    EXPECT_EQ(commands::RoundToInt32(c.value), c.rounded) << c.value;
  }
}

TEST(PageGeometry, ClampKeepsTheCornerOnThePage) {
  EXPECT_EQ(commands::ClampToPage(-5, 100), 0);
  EXPECT_EQ(commands::ClampToPage(150, 100), 100);
  EXPECT_EQ(commands::ClampToPage(40, 100), 40);
  EXPECT_EQ(commands::ClampToPage(40, -200), 0);  // a page narrower than the margin
  // 1 << 40 is past 32 bits as both value and bound, so the cap on the bound gives INT32_MAX.
  EXPECT_EQ(commands::ClampToPage(std::int64_t{1} << 40, std::int64_t{1} << 40), INT32_MAX);
}

TEST(PageGeometry, TurnedCornerFollowsTheCentre) {
  // An A4 portrait page 21000 x 29700 and a box (1000, 2000, 4000, 1000) with
  // its centre at (3000, 2500).
  struct Case {
    int delta;
    Corner corner;
  } cases[] = {
      {90, {29700 - 2500 - 2000, 3000 - 500}},
      {180, {21000 - 3000 - 2000, 29700 - 2500 - 500}},
      {270, {2500 - 2000, 21000 - 3000 - 500}},
      {45, {2500 - 2000, 21000 - 3000 - 500}},
  };
  // Any delta other than 90 or 180, such as 45, places the box as 270 does.
  for (const Case& c : cases)
    EXPECT_EQ(commands::TurnedCorner(1000, 2000, 4000, 1000, 21000, 29700, c.delta), c.corner) << c.delta;
  // For 90 the centre (3000, 2500) moves to (29700 - 2500, 3000) = (27200, 3000); less the
  // half-box (2000, 500) that is (25200, 2500).
  EXPECT_EQ(commands::TurnedCorner(1000, 2000, 4000, 1000, 21000, 29700, 90), (Corner{25200, 2500}));
  // Odd sides: the half-width 2000 is used both ways.
  EXPECT_EQ(commands::TurnedCorner(1000, 2000, 4001, 1001, 21000, 29700, 90), (Corner{27200 - 2000, 3000 - 500}));
  // Extreme boxes stay exact in 64 bits.
  EXPECT_EQ(commands::TurnedCorner(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 1, 1, 180).X,
            1 - (std::int64_t{INT32_MAX} + INT32_MAX / 2) - INT32_MAX / 2);
}

TEST(PageGeometry, ScaledCornerKeepsTheRelativePlace) {
  // 9240 / 21000 = 0.44, times 29700 = 13068; 27918 / 29700 = 0.94, times 21000 = 19740.
  EXPECT_EQ(commands::ScaledCorner(9240, 27918, 21000, 29700, 29700, 21000), (Corner{13068, 19740}));
  EXPECT_EQ(commands::ScaledCorner(0, 0, 21000, 29700, 29700, 21000), (Corner{0, 0}));
  // A zero width with x 100 gives infinity, and with x 0 in the next case NaN; both give nothing,
  // as does a zero height.
  EXPECT_EQ(commands::ScaledCorner(100, 100, 0, 29700, 29700, 21000), std::nullopt);
  EXPECT_EQ(commands::ScaledCorner(0, 100, 0, 29700, 29700, 21000), std::nullopt);
  EXPECT_EQ(commands::ScaledCorner(100, 100, 21000, 0, 29700, 21000), std::nullopt);
}

}  // namespace
}  // namespace folioset
