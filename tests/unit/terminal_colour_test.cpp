/*
 * Pins down how colours reach the terminal: a depth chosen from three environment strings, a
 * palette entry for a colour, and the escape parameters for a foreground and background pair.
 * Every test is a table run through one function, with no state shared between rows.
 */
#include "terminal/colour_depth.h"

#include <gtest/gtest.h>

namespace vz::terminal {
namespace {

// A non-empty forced value beats the other two: "256" holds the depth at the palette although
// colorTerm says truecolor.
TEST(TerminalColours, DepthFromTheEnvironment) {
  struct Case {
    const char *forced, *colorTerm, *term;
    ColourDepth expected;
  } const cases[] = {
      {"", "truecolor", "xterm-256color", ColourDepth::Direct},
      {"", "24bit", "screen", ColourDepth::Direct},
      {"", "", "xterm-256color", ColourDepth::Palette256},
      {"", "", "screen", ColourDepth::Palette256},
      {"", "", "xterm-direct", ColourDepth::Direct},
      {"", "", "linux", ColourDepth::Basic16},
      {"256", "truecolor", "xterm", ColourDepth::Palette256},
      {"24bit", "", "vt100", ColourDepth::Direct},
      {"16", "", "xterm", ColourDepth::Basic16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DetectColourDepth(c.forced, c.colorTerm, c.term), c.expected)
        << c.forced << "/" << c.colorTerm << "/" << c.term;
  }
}

// Grays between black and white go to the ramp at 232, whose levels are 8 + 10n: 0x808080 is 128 =
// 8 + 10 * 12, hence 232 + 12 = 244.
TEST(TerminalColours, NearestPaletteEntries) {
  struct Case {
    Colour colour; // 0x00BBGGRR
    int entry;
  } const cases[] = {
      {0x000000, 16},
      {0xFFFFFF, 231},
      {0x0000FF, 196}, // pure red
      {0x00FF00, 46},
      {0xFF0000, 21}, // pure green, pure blue
      {0x808080, 244},
      {0x404040, 238},
      {0xC0C0C0, 250},                     // grays from the ramp
      {0x5F87AF, 16 + 36 * 3 + 6 * 2 + 1}, // cube levels 175, 135, 95 in r, g, b
  };
  for (const Case& c : cases) EXPECT_EQ(NearestPaletteEntry(c.colour), c.entry) << std::hex << c.colour;
}

TEST(TerminalColours, ParametersAtEachDepth) {
  struct Case {
    ColourDepth depth;
    const char* expected;
  } const cases[] = {
      {ColourDepth::Direct, "38;2;255;128;0;48;2;0;0;255"},
      {ColourDepth::Palette256, "38;5;208;48;5;21"},
      {ColourDepth::Basic16, "33;44"},
  };
  for (const Case& c : cases) {
    std::string out;
    // With the palette, green 128 rounds to cube level 135, index 2, so the orange is 16 + 36 * 5
    // + 6 * 2 = 208.
    AppendColourParameters(0x0080FF, 0xFF0000, c.depth, out); // orange on blue
    EXPECT_EQ(out, c.expected);
  }
}

} // namespace
} // namespace vz::terminal
