/*
 * Compares two row sources and writes the old, new and overlay pictures as PNG files while the
 * rows are made. The sizes are checked first, then the three writers open their files. Each row
 * CompareRows hands back goes to the files and the optional callback.
 */
#include "folioset/core/raster/compared_rows.h"
#include "folioset/core/raster/png_row_writer.h"

namespace folioset::Raster {

Compared WriteComparedPngs(InkRows& oldRows, InkRows& newRows, const std::string& oldPng, const std::string& newPng,
                           const std::string& diffPng,
                           const std::function<void(const std::uint8_t* overlayRow)>& overlayRows) {
  RequireSameSize(oldRows, newRows);  // before any file is made
  const std::int32_t width = oldRows.Width(), height = oldRows.Height();
  PngRowWriter oldFile(oldPng, width, height, 3);
  PngRowWriter newFile(newPng, width, height, 3);
  PngRowWriter diffFile(diffPng, width, height, 3);
  Compared result = CompareRows(oldRows, newRows, [&](std::int32_t, const ComparedRow& row) {
    oldFile.AddRow(row.OldRgb);
    newFile.AddRow(row.NewRgb);
    diffFile.AddRow(row.Overlay);
    if (overlayRows) overlayRows(row.Overlay);
  });
  // The files become complete PNGs only here, after CompareRows has given every row.
  oldFile.Finish();
  newFile.Finish();
  diffFile.Finish();
  return result;
}

}  // namespace folioset::Raster
