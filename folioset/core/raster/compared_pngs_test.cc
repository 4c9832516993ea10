/*
 * Checks WriteComparedPngs against the in-memory Compare on the same prints. It compares the
 * counts, the overlay rows handed to the callback, and each file byte for byte with the PNG the
 * fixture builds in one shot from Compare's picture. It also checks that prints of different sizes
 * are refused before any file exists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folioset/core/operation_error.h"
#include "folioset/core/raster/compared_rows.h"
#include "folioset/testsupport/raster_reference.h"
#include "platform/filesystem.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

using Raster::ByteArray;

// Ink scattered over both prints, some of it moved, some gone, some new.
std::pair<Raster::Ink, Raster::Ink> Prints(std::int32_t width, std::int32_t height, std::uint32_t seed) {
  // A linear congruential step from the given seed, so each call with the same seed gives the same
  // prints.
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  Raster::Ink oldInk{ByteArray(static_cast<std::size_t>(width) * height), width, height};
  Raster::Ink newInk = oldInk;
  for (std::size_t i = 0; i < oldInk.Mask.size(); ++i) {
    // Each old pixel is ink (1) with a 15% chance.
    oldInk.Mask[i] = next() % 100 < 15;
    const unsigned roll = next() % 100;
    // 80% of pixels keep the old value, 10% are cleared, and 10% draw a fresh 0 or 1.
    newInk.Mask[i] = roll < 80 ? oldInk.Mask[i] : roll < 90 ? 0 : next() % 2;
  }
  return {oldInk, newInk};
}

// The files written while comparing are those of the pictures Compare makes,
// and the overlay rows handed on make up its overlay.
TEST(RasterComparedPngsTest, FilesAndOverlayRowsAreThoseOfTheWholePictures) {
  struct Size {
    std::int32_t width, height;
  } sizes[] = {{1, 1}, {9, 3}, {300, 200}};
  testsupport::TempFolder folder;
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    const auto [oldInk, newInk] = Prints(size.width, size.height, 11);
    const Raster::Compared want = Raster::Compare(oldInk, newInk);
    ByteArray overlay;
    Raster::MaskRows oldRows(oldInk), newRows(newInk);
    const Raster::Compared got =
        Raster::WriteComparedPngs(oldRows, newRows, folder / "old.png", folder / "new.png", folder / "diff.png",
                                  [&](const std::uint8_t* row) { overlay.insert(overlay.end(), row, row + size.width * 3); });
    EXPECT_EQ(got.Width, size.width);
    EXPECT_EQ(got.Height, size.height);
    EXPECT_EQ(got.ChangedPixels, want.ChangedPixels);
    EXPECT_EQ(got.ChangedPercent, want.ChangedPercent);
    // EXPECT_TRUE on == keeps a failure from printing the whole picture.
    EXPECT_TRUE(overlay == want.Overlay);
    for (auto [name, picture] : {std::pair{"old.png", &want.OldRgb}, std::pair{"new.png", &want.NewRgb},
                                 std::pair{"diff.png", &want.Overlay}}) {
      EXPECT_TRUE(platform::ReadAllBytes(folder / name) ==
                  fixture::OneShotPng(*picture, size.width, size.height, 3))
          << name;
    }
  }
}

TEST(RasterComparedPngsTest, PrintsOfDifferentSizesAreRefusedBeforeAnyFileIsMade) {
  testsupport::TempFolder folder;
  // The masks are 2 × 2 = 4 bytes and 3 × 2 = 6 bytes.
  const Raster::Ink small{ByteArray(4), 2, 2}, wide{ByteArray(6), 3, 2};
  Raster::MaskRows smallRows(small), wideRows(wide);
  try {
    Raster::WriteComparedPngs(smallRows, wideRows, folder / "old.png", folder / "new.png", folder / "diff.png");
    FAIL() << "no error";
  } catch (const OperationError& e) {
    EXPECT_STREQ(e.what(), "画像の大きさが違います（旧 2x2 / 新 3x2）。");
  }
  // RequireSameSize runs before any PngRowWriter opens its file, so no file is created or
  // truncated.
  for (const char* name : {"old.png", "new.png", "diff.png"}) EXPECT_FALSE(platform::FileExists(folder / name)) << name;
}

}  // namespace
}  // namespace folioset
