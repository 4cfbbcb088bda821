// How many colours the terminal shows, and the SGR sequences that select a
// console colour (0x00BBGGRR) as the text or background colour at that depth:
// 24-bit colour as it is, else the nearest entry of the 256-colour palette (its
// 6 x 6 x 6 cube and gray ramp), else of the 16 or the 8 basic colours. A
// terminal without colour shows a cell in reverse video where its text is
// lighter than its background (the cursor, a chosen menu entry), so those
// still stand out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/surface.h"

namespace vz::terminal {

enum class ColourDepth { Direct, Palette256, Basic16, Basic8, None };

// The depth from the environment: `forced` (24bit, 256, 16, 8 or none) wins;
// then COLORTERM truecolor or 24bit gives 24-bit; then the colour count of the
// terminal's terminfo entry, where there is one (2^24 or more 24-bit, 256,
// 16, 8, fewer none); else the TERM name: one that says direct colour gives
// 24-bit, the Linux console and the plain VT terminals 16, anything else 256.
ColourDepth DetectColourDepth(std::string_view forced, std::string_view colorTerm, std::string_view term,
                              std::optional<int> terminfoColours = std::nullopt);

// Whether a terminal without colour shows a cell of these colours reversed.
bool ShownReversed(Colour fg, Colour bg);
// The block character that a terminal without colour shows for two plane
// pixels (upper, lower): each light pixel drawn, each dark one left blank.
char32_t MonochromeHalfBlocks(Colour upper, Colour lower);

// How unlike two colours are: the squared distance of their red, green and blue.
int ColourDistance(Colour a, Colour b);

// The nearest palette entry (16..255) to a colour.
int NearestPaletteEntry(Colour colour);
// The nearest of the first `count` (16 or 8) basic colours.
int NearestBasicColour(Colour colour, int count = 16);

// Appends the parameters (without CSI and m) that select fg and bg.
void AppendColourParameters(Colour fg, Colour bg, ColourDepth depth, std::string& out);

} // namespace vz::terminal
