#pragma once
// The comparison of two prints a row at a time, for callers that take each
// row of the three pictures as it is made instead of holding them whole.
#include <cstdint>
#include <functional>
#include <string>

#include "folioset/core/raster/ink_rows.h"
#include "folioset/core/raster/raster.h"

namespace folioset::Raster {

// Row y (from the top) of Compared's three pictures, width × 3 bytes each,
// valid during the call only.
struct ComparedRow {
  const std::uint8_t* Overlay;
  const std::uint8_t* OldRgb;
  const std::uint8_t* NewRgb;
};
using ComparedRowSink = std::function<void(std::int32_t y, const ComparedRow& row)>;

// Refuses prints of different pixel sizes.
void RequireSameSize(const InkRows& oldRows, const InkRows& newRows);

// What Compare gives, with the pictures handed to `sink` row by row and left
// empty in the result. Each source is read once, top row first.
Compared CompareRows(InkRows& oldRows, InkRows& newRows, const ComparedRowSink& sink);

// Compares and writes the three pictures as RGB PNG files while they are
// made; `overlayRows`, when given, takes each overlay row too. The result
// holds no pictures.
Compared WriteComparedPngs(InkRows& oldRows, InkRows& newRows, const std::string& oldPng, const std::string& newPng,
                           const std::string& diffPng,
                           const std::function<void(const std::uint8_t* overlayRow)>& overlayRows = {});

}  // namespace folioset::Raster
