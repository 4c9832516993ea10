/*
 * Tests dilation, comparison and the header band on small hand-drawn masks. InkOf turns rows of
 * text into a mask, Draw turns a mask back into text rows so that a failure reads as a picture,
 * and PixelOf reads one pixel from a packed RGB picture. Compare is checked for the colour of each
 * kind of pixel, for one-pixel shifts, for empty pictures, for percentage rounding and for refused
 * sizes. It is also checked against the reference fixture's grown-mask comparison on pseudo-random
 * prints.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folioset/core/operation_error.h"
#include "folioset/core/raster/raster.h"
#include "folioset/testsupport/raster_reference.h"

namespace folioset {
namespace {

using Raster::ByteArray;
using Raster::Colour;

// A mask from rows of '#' (ink) and '.' (paper).
Raster::Ink InkOf(const std::vector<std::string>& rows) {
  // Width comes from the first row and height from the row count, so every row is expected to be
  // as long as the first.
  Raster::Ink ink{{}, static_cast<std::int32_t>(rows[0].size()), static_cast<std::int32_t>(rows.size())};
  for (const std::string& row : rows)
    for (char c : row) ink.Mask.push_back(c == '#' ? 1 : 0);
  return ink;
}

std::vector<std::string> Draw(const ByteArray& mask, int width) {
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    // A new text row starts at each multiple of width, so the mask is cut back into the rows it
    // was built from.
    if (i % width == 0) rows.emplace_back();
    rows.back() += mask[i] ? '#' : '.';
  }
  return rows;
}

Colour PixelOf(const ByteArray& rgb, std::size_t pixel) {
  // Pictures are packed three bytes per pixel in row order, so pixel n starts at byte 3n.
  return {rgb[3 * pixel], rgb[3 * pixel + 1], rgb[3 * pixel + 2]};
}
// Colours are matched channel by channel.
MATCHER_P(IsColour, c, "") { return arg.Red == c.Red && arg.Green == c.Green && arg.Blue == c.Blue; }

TEST(RasterDilateTest, GrowsByOnePixelInEightDirectionsWithinTheEdges) {
  const Raster::Ink ink = InkOf({"#....",  //
                                 ".....",  //
                                 "...#.",  //
                                 "....."});
  ByteArray mask = ink.Mask;
  // Index 13 is row 2, column 3 (2 × 5 + 3), the second ink pixel; 7 checks that ink is any
  // non-zero byte, not only 1.
  mask[13] = 7;  // any non-zero byte is ink
  const ByteArray grown = Raster::Dilate(mask, ink.Width, ink.Height);
  // The corner pixel grows only right, down and diagonally, because the edges clip it. The pixel
  // at (3, 2) fills columns 2–4 of rows 1–3, which joins the corner's growth in row 1 to make
  // "#####".
  EXPECT_EQ(Draw(grown, 5), (std::vector<std::string>{"##...",  //
                                                      "#####",  //
                                                      "..###",  //
                                                      "..###"}));
  // The input is left as it was, because Dilate returns a new array.
  EXPECT_EQ(mask[13], 7);
  EXPECT_EQ(mask[1], 0);
}

TEST(RasterCompareTest, ColoursEachKindOfPixelAndCountsTheChangedOnes) {
  const Raster::Ink oldInk = InkOf({"#..#.."});
  const Raster::Ink newInk = InkOf({"##...#"});
  // Pixel 1 has new ink beside old ink at pixel 0, so it stays black. Pixel 3's old ink has no new
  // ink within one pixel, so it turns red. Pixel 5's new ink is two pixels from old ink at 3, so
  // it turns blue.
  const Raster::Compared c = Raster::Compare(oldInk, newInk);
  EXPECT_EQ(c.Width, 6);
  EXPECT_EQ(c.Height, 1);
  const Colour w = Raster::kPaper, k = Raster::kBlack, r = Raster::kRemovedRed, b = Raster::kAddedBlue;
  struct Want {
    Colour overlay, oldRgb, newRgb;
  } want[] = {
      {k, k, k},  // both
      {k, w, k},  // new, old ink beside it
      {w, w, w},  // neither
      {r, r, w},  // old, no new ink near
      {w, w, w},  // neither
      {b, w, b},  // new, no old ink near
  };
  for (std::size_t x = 0; x < 6; ++x) {
    SCOPED_TRACE(x);
    EXPECT_THAT(PixelOf(c.Overlay, x), IsColour(want[x].overlay));
    EXPECT_THAT(PixelOf(c.OldRgb, x), IsColour(want[x].oldRgb));
    EXPECT_THAT(PixelOf(c.NewRgb, x), IsColour(want[x].newRgb));
  }
  // Only pixels 3 and 5 count, out of the 4 pixels with ink in either picture.
  EXPECT_EQ(c.ChangedPixels, 2);
  EXPECT_EQ(c.ChangedPercent, 50.0);  // of the 4 pixels with ink in either
}

TEST(RasterCompareTest, InkMovedByOnePixelIsUnchangedByTwoAllChanged) {
  const std::vector<std::string> line = {"......", ".####.", "......", "......"};
  struct Case {
    std::vector<std::string> moved;
    int changed;
    double percent;
  } cases[] = {
      {line, 0, 0},
      {{"......", "......", ".####.", "......"}, 0, 0},  // down by one
      {{"......", "..####", "......", "......"}, 0, 0},  // right by one
      {{"..####", "......", "......", "......"}, 0, 0},  // diagonally by one
      {{"......", "......", "......", ".####."}, 8, 100},
  };
  for (const Case& c : cases) {
    // The last case moves the line two rows down, from row 1 to row 3. Each picture's ink is then
    // out of the other's one-pixel reach, so all 4 old and 4 new pixels change: 8 of 8, 100%.
    const Raster::Compared result = Raster::Compare(InkOf(line), InkOf(c.moved));
    // The moved rows are printed so that a failure shows which case it was.
    EXPECT_EQ(result.ChangedPixels, c.changed) << c.moved[0] << c.moved[1] << c.moved[2] << c.moved[3];
    EXPECT_EQ(result.ChangedPercent, c.percent);
  }
}

TEST(RasterCompareTest, EmptyPicturesStayPaperWithNoChange) {
  const Raster::Ink empty = InkOf({"...", "..."});
  const Raster::Compared c = Raster::Compare(empty, empty);
  EXPECT_EQ(c.ChangedPixels, 0);
  // The result is expected to be 0 even though no pixel has ink in either picture to divide by.
  EXPECT_EQ(c.ChangedPercent, 0.0);
  // 3 × 2 pixels × 3 bytes gives 18 bytes, all 255.
  const ByteArray paper(18, 255);
  EXPECT_EQ(c.Overlay, paper);
  EXPECT_EQ(c.OldRgb, paper);
  EXPECT_EQ(c.NewRgb, paper);
}

TEST(RasterCompareTest, PercentIsRoundedToTwoDecimalsHalvesToEven) {
  // `shared` pixels of ink in both, `added` lone new pixels far from them.
  auto percentOf = [](int shared, int added) {
    // Each added pixel sits one '.' away from the shared run and from other added pixels. For
    // example, with shared 2 the new row reads "##.#..": the added pixel at 3 has no old ink at 2
    // or 4. The changed share is therefore added / (shared + added).
    std::string oldRow(shared, '#'), newRow(shared, '#');
    for (int i = 0; i < added; ++i) {
      oldRow += "..";
      newRow += ".#";
    }
    oldRow += "..";
    newRow += "..";
    return Raster::Compare(InkOf({oldRow}), InkOf({newRow})).ChangedPercent;
  };
  // 1 changed of 3 inked is 33.333…, kept to two decimals.
  EXPECT_EQ(percentOf(2, 1), 33.33);
  EXPECT_EQ(percentOf(1, 2), 66.67);
  // 1 of 32 is exactly 3.125, which goes to the even 3.12 where rounding half up would give 3.13.
  EXPECT_EQ(percentOf(31, 1), 3.12);  // 3.125
  // 3 of 32 is exactly 9.375, which goes to 9.38 because 8 is even.
  EXPECT_EQ(percentOf(29, 3), 9.38);  // 9.375
}

// Scattered ink of any non-zero byte, on sizes whose rows end off the eight
// pixels looked at together, ink on every edge.
TEST(RasterCompareTest, OnePassGivesWhatTheGrownMasksGive) {
  struct Size {
    std::int32_t width, height;
  } sizes[] = {{1, 1}, {7, 3}, {8, 1}, {9, 9}, {61, 37}, {300, 200}};
  std::uint32_t seed = 7;
  // A fixed seed and a linear congruential step make the same pictures on every run; the shift
  // keeps the higher bits.
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (const Size& size : sizes) {
    for (int density : {2, 20, 50}) {
      Raster::Ink oldInk{ByteArray(static_cast<std::size_t>(size.width) * size.height), size.width, size.height};
      Raster::Ink newInk = oldInk;
      for (std::size_t i = 0; i < oldInk.Mask.size(); ++i) {
        // Old ink appears with the given percent chance and takes a value from 1 to 255.
        if (next() % 100 < static_cast<unsigned>(density)) oldInk.Mask[i] = static_cast<std::uint8_t>(1 + next() % 255);
        // Mostly the old ink, some of it moved or gone, some new.
        const unsigned roll = next() % 100;
        // 80% of pixels copy the old byte and 10% are cleared. The last 10% draw again for 0 or 3,
        // so new ink also uses a value other than 1.
        newInk.Mask[i] = roll < 80 ? oldInk.Mask[i] : roll < 90 ? 0 : static_cast<std::uint8_t>(next() % 2 * 3);
      }
      // The percentage is not compared here, only the three pictures and the count.
      const Raster::Compared want = fixture::CompareByGrownMasks(oldInk, newInk);
      const Raster::Compared got = Raster::Compare(oldInk, newInk);
      const std::string what = std::to_string(size.width) + "x" + std::to_string(size.height) + " at " +
                               std::to_string(density) + "%";
      // EXPECT_TRUE on == keeps a failure from printing arrays of up to 300 × 200 × 3 = 180,000
      // bytes.
      EXPECT_TRUE(got.Overlay == want.Overlay) << what;
      EXPECT_TRUE(got.OldRgb == want.OldRgb) << what;
      EXPECT_TRUE(got.NewRgb == want.NewRgb) << what;
      EXPECT_EQ(got.ChangedPixels, want.ChangedPixels) << what;
    }
  }
}

TEST(RasterCompareTest, PicturesOfDifferentSizesAreRefused) {
  try {
    // The message gives old then new size as width x height.
    Raster::Compare(InkOf({"..", ".."}), InkOf({"...", "..."}));
    FAIL() << "no error";
  } catch (const OperationError& e) {
    EXPECT_STREQ(e.what(), "画像の大きさが違います（旧 2x2 / 新 3x2）。");
  }
}

TEST(RasterHeaderBandTest, AddsAtLeastSixtyFourWhiteRowsAbove) {
  struct Case {
    std::int32_t height, band;
  } cases[] = {{2000, 125}, {500, 64}, {1, 64}, {1039, 64}, {1040, 65}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    ByteArray picture(static_cast<std::size_t>(2) * c.height * 3);
    // The bytes count modulo 251, which does not line up with the 6-byte rows, so a copy shifted
    // by any row count would differ.
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i % 251);
    const Raster::Banded banded = Raster::WithHeaderBand(picture, 2, c.height);
    EXPECT_EQ(banded.Band, c.band);
    EXPECT_EQ(banded.Width, 2);
    EXPECT_EQ(banded.Height, c.height + c.band);
    ASSERT_EQ(banded.Rgb.size(), static_cast<std::size_t>(2) * (c.height + c.band) * 3);
    // The band is 2 pixels × 3 bytes = 6 bytes per row, all white; the picture follows unchanged.
    EXPECT_EQ(ByteArray(banded.Rgb.begin(), banded.Rgb.begin() + 6 * c.band), ByteArray(6 * c.band, 255));
    EXPECT_EQ(ByteArray(banded.Rgb.begin() + 6 * c.band, banded.Rgb.end()), picture);
  }
}

}  // namespace
}  // namespace folioset
