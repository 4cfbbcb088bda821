// How many colours the terminal shows, and the SGR sequences that select a
// console colour (0x00BBGGRR) as the text or background colour at that depth:
// 24-bit colour as it is, else the nearest entry of the 256-colour palette (its
// 6 x 6 x 6 cube and gray ramp), else of the 16 basic colours.
#pragma once

#include <string>
#include <string_view>

#include "console/surface.h"

namespace vz::terminal {

enum class ColourDepth { Direct, Palette256, Basic16 };

// The depth from the environment: `forced` (24bit, 256 or 16) wins; then
// COLORTERM truecolor or 24bit, or a TERM whose name says direct colour, gives
// 24-bit; the Linux console and the plain VT terminals give 16; anything else 256.
ColourDepth DetectColourDepth(std::string_view forced, std::string_view colorTerm, std::string_view term);

// The nearest palette entry (16..255) to a colour.
int NearestPaletteEntry(Colour colour);
// The nearest of the 16 basic colours (0..15).
int NearestBasicColour(Colour colour);

// Appends the parameters (without CSI and m) that select fg and bg.
void AppendColourParameters(Colour fg, Colour bg, ColourDepth depth, std::string& out);

} // namespace vz::terminal
