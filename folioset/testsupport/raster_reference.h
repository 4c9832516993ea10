#pragma once
// What the picture steps must give, worked out the plain way, for the tests
// and the benchmark to hold the fast ways against: the comparison through
// masks grown whole, and a PNG file whose raw image is deflated in one call.
#include <cstdint>
#include <span>
#include <string>

#include "folioset/core/raster/raster.h"

namespace folioset::fixture {

// Both masks grown with Raster::Dilate, then every pixel looked up in the
// table of the comparison.
Raster::Compared CompareByGrownMasks(const Raster::Ink& oldInk, const Raster::Ink& newInk);

// The bytes of the PNG file of a grey (1) or RGB (3) picture: the whole raw
// image, filter byte 0 before each row, deflated at once at the settings of
// Raster::WritePngCore.
std::string OneShotPng(std::span<const std::uint8_t> pixels, std::int32_t width, std::int32_t height, int channels);

}  // namespace folioset::fixture
