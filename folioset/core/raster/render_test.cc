// Pages rendered by the DocuWorks stand-in read back as the ink we gave them.
#include <gtest/gtest.h>

#include <string>

#include "folioset/core/raster/raster.h"
#include "folioset/core/xdw/xdw.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

using Raster::ByteArray;

TEST(RasterRenderTest, EveryColourModeOfARenderedPageGivesTheInkOfItsPicture) {
  testsupport::TempFolder folder;
  // Black, removed red and added blue are ink at every threshold a renderer
  // may use; white and yellow are paper.
  const std::int32_t width = 40, height = 30;
  const Raster::Colour colours[] = {Raster::kPaper, Raster::kBlack, Raster::kRemovedRed, {255, 255, 0},
                                    Raster::kAddedBlue};
  ByteArray rgb, want;
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) {
      const Raster::Colour c = colours[(x * 7 + y * 3 + x * y) % 5];
      rgb.insert(rgb.end(), {c.Red, c.Green, c.Blue});
      want.push_back(Raster::Grey(c.Red, c.Green, c.Blue) < Raster::kInkBelowGrey);
    }
  const std::string picture = folder / "picture.bmp";
  Raster::WriteBmp24(picture, rgb, width, height, 100);

  const std::string doc = folder / "page.xdw";
  Xdw::CreateOption option;
  Xdw::Check(Xdw::XDW_CreateXdwFromImageFileW(Xdw::Wide(picture).c_str(), Xdw::Wide(doc).c_str(), &option),
             "XDW_CreateXdwFromImageFileW");
  Xdw::Handle handle = Xdw::Open(doc, false);
  for (int colour : {2, 1, 0}) {
    SCOPED_TRACE(colour);
    const std::string bmp = folder / ("render" + std::to_string(colour) + ".bmp");
    EXPECT_EQ(Xdw::RenderPageToBmp(handle, 1, bmp, 100, colour), colour);
    EXPECT_EQ(Raster::ReadBmpAsInk(bmp), (Raster::Ink{want, width, height}));
  }
  Xdw::XDW_CloseDocumentHandle(handle, nullptr);
}

}  // namespace
}  // namespace folioset
