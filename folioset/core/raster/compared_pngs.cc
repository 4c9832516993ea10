#include "folioset/core/raster/compared_rows.h"
#include "folioset/core/raster/png_row_writer.h"

namespace folioset::Raster {

Compared WriteComparedPngs(const Ink& oldInk, const Ink& newInk, const std::string& oldPng, const std::string& newPng,
                           const std::string& diffPng,
                           const std::function<void(const std::uint8_t* overlayRow)>& overlayRows) {
  RequireSameSize(oldInk, newInk);  // before any file is made
  PngRowWriter oldFile(oldPng, oldInk.Width, oldInk.Height, 3);
  PngRowWriter newFile(newPng, oldInk.Width, oldInk.Height, 3);
  PngRowWriter diffFile(diffPng, oldInk.Width, oldInk.Height, 3);
  Compared result = CompareRows(oldInk, newInk, [&](std::int32_t, const ComparedRow& row) {
    oldFile.AddRow(row.OldRgb);
    newFile.AddRow(row.NewRgb);
    diffFile.AddRow(row.Overlay);
    if (overlayRows) overlayRows(row.Overlay);
  });
  oldFile.Finish();
  newFile.Finish();
  diffFile.Finish();
  return result;
}

}  // namespace folioset::Raster
