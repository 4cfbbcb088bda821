// A picture as a sixel image, the bytes that make a terminal that draws sixel
// graphics show it at the cursor: one colour register per colour (at most 256:
// a picture of more colours is reduced to the 6 x 6 x 6 colour cube), the
// picture's size stated first, bands of six rows, runs of a repeated sixel
// written once with their count.
#pragma once

#include <span>
#include <string>

#include "console/surface.h"

namespace vz::terminal {

// Pixels row by row, width x height of them (0x00BBGGRR).
std::string SixelImage(std::span<const Colour> pixels, int width, int height);

} // namespace vz::terminal
