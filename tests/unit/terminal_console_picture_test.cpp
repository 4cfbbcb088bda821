#include "terminal/console_picture.h"

#include <gtest/gtest.h>

#include "console/surface.h"

namespace vz::terminal {
namespace {

// The bottom row is kept for the soft keys before centring, and halves round down: 120 x 40 with a
// 20 x 20 console gives left (120 - 40) / 2 = 40 and top (39 - 20) / 2 = 9. A terminal one column
// or one row too small reports fits as false and the origin 0, 0.
TEST(TerminalConsolePicture, TheConsoleIsCentredAboveTheSoftKeyRow) {
  struct Case {
    int width, height, columns, rows;
    int left, top;
    bool fits;
  } const cases[] = {
      {120, 40, 20, 20, 40, 9, true}, {80, 24, 20, 20, 20, 1, true}, {40, 21, 20, 20, 0, 0, true},
      {39, 21, 20, 20, 0, 0, false},  {40, 20, 20, 20, 0, 0, false}, {81, 41, 40, 40, 0, 0, true},
      {100, 30, 16, 16, 34, 6, true},
  };
  for (const Case& c : cases) {
    const ConsolePlacement at = PlaceConsole(c.width, c.height, c.columns, c.rows);
    EXPECT_EQ(at.left, c.left) << c.width << "x" << c.height;
    EXPECT_EQ(at.top, c.top) << c.width << "x" << c.height;
    EXPECT_EQ(at.fits, c.fits) << c.width << "x" << c.height;
    EXPECT_EQ(at.neededWidth, 2 * c.columns);
    EXPECT_EQ(at.neededHeight, c.rows + 1);
  }
}

// A terminal pixel covers 6 x 8 window pixels and is sampled at its middle, so pixel (1, 1) reads
// window position (6 + 3, 8 + 4) = (9, 12). For the 100 x 5 picture, x = 3 reads window column 21,
// which is 1 past the margin of 20 and, halved, picture column 0. An index of -1 means the sample
// falls outside the picture.
TEST(TerminalConsolePicture, ThePlaneIsSampledAsTheWindowEnlargesIt) {
  // 20 columns and 5 rows of a window cell 12 x 16 are a 240 x 80 area.
  struct Case {
    int width, height, x, y;
    long index;
  } const cases[] = {
      // 40 x 10 pixels fill the area 6 x 8 times over: each terminal pixel is one.
      {40, 10, 0, 0, 0},
      {40, 10, 39, 9, 9 * 40 + 39},
      {40, 10, 7, 3, 3 * 40 + 7},
      // 240 x 80: one pixel per window pixel, the middle of each quarter cell.
      {240, 80, 0, 0, 4 * 240 + 3},
      {240, 80, 1, 1, 12 * 240 + 9},
      // 10 x 10: enlarged 24 x 8 times, centred, a picture of 240 x 80.
      {10, 10, 3, 0, 0},
      {10, 10, 4, 0, 1},
      // 100 x 5: enlarged 2 x 16 times to 200 x 80, with a margin of 20 window pixels left and right.
      {100, 5, 0, 0, -1},
      {100, 5, 3, 0, 0},
      {100, 5, 39, 9, -1},
      // Wider than the area: the window shows only the margin.
      {241, 10, 10, 5, -1},
  };
  for (const Case& c : cases) {
    const PlaneSampler sampler(20, 5, c.width, c.height);
    EXPECT_EQ(sampler.PixelIndex(c.x, c.y), c.index) << c.width << "x" << c.height << " at " << c.x << "," << c.y;
  }
}

// The declaration order matters, since members are built in that order and screen takes surface,
// and plane takes screen. The grid is the smallest that fits a 20 x 20 console: 2 * 20 columns,
// and 20 rows plus the soft key row.
class TerminalConsoleDrawing : public ::testing::Test {
protected:
  NullSurface surface;
  Screen screen{surface};
  GraphicsPlane plane{screen};
  CellGrid grid{40, 21};
};

TEST_F(TerminalConsoleDrawing, CellsAreTwoColumnsWithFullWidthGlyphs) {
  screen.Clear();
  screen.SetForegroundColour(0xFF, 0, 0);
  screen.SetBackgroundColour(0, 0, 0xFF);
  screen.PutText(u"A\"\u3042 ");
  DrawConsole(grid, screen, plane, false);
  const Colour red = 0x0000FF, blue = 0xFF0000;
  EXPECT_EQ(grid.At(0, 0), (TermCell{U'\uFF21', red, blue}));
  EXPECT_EQ(grid.At(1, 0), (TermCell{kWideTail, red, blue}));
  // Every cell one wide character, so that a copy of the terminal's text holds
  // one character per cell: the quotation mark in its full-width form (the
  // console's curly one has no agreed width), a blank as the ideographic space.
  EXPECT_EQ(grid.At(2, 0), (TermCell{U'\uFF02', red, blue}));
  EXPECT_EQ(grid.At(3, 0), (TermCell{kWideTail, red, blue}));
  EXPECT_EQ(grid.At(4, 0), (TermCell{U'\u3042', red, blue}));
  EXPECT_EQ(grid.At(6, 0), (TermCell{U'\u3000', red, blue}));
  EXPECT_EQ(grid.At(7, 0), (TermCell{kWideTail, red, blue}));
  EXPECT_EQ(grid.At(8, 0), (TermCell{U'\u3000', kBlack, kWhite})) << "a cell written by Clear";
  // A glyph of no agreed width (here the console's own curly quote) is padded to the cell.
  screen.PutText(u"\u201D");
  DrawConsole(grid, screen, plane, false);
  EXPECT_EQ(grid.At(8, 0), (TermCell{U'\u201D', red, blue}));
  EXPECT_EQ(grid.At(9, 0), (TermCell{U' ', red, blue}));
  // The Linux console's form: printable ASCII as itself, padded; blanks as blanks.
  DrawConsole(grid, screen, plane, false, GlyphForm::Ascii);
  EXPECT_EQ(grid.At(2, 0), (TermCell{U'"', red, blue}));
  EXPECT_EQ(grid.At(3, 0), (TermCell{U' ', red, blue}));
  EXPECT_EQ(grid.At(6, 0), (TermCell{U' ', red, blue}));
  EXPECT_EQ(grid.At(7, 0), (TermCell{U' ', red, blue}));
}

// What the full-width form draws, pasted back, is the console text it shows.
TEST(TerminalPastedGlyphs, ReadBackAsTheConsoleCharacters) {
  const struct {
    std::u16string pasted, text;
  } cases[] = {
      {u"\uFF11\uFF10\u3000\uFF50\uFF52\uFF49\uFF4E\uFF54\u3000\uFF02\uFF41\u3000\uFF42\uFF02", u"10 print \"a b\""},
      {u"\uFF07\uFFE5\uFF5E", u"'\\~"},
      {u"a\u3000\u3000\n\u3042  \r\n  b\u3000", u"a\n\u3042\r\n  b"}, // a row's blanks after its text go
      {u"\u201D\u2019", u"\u201D\u2019"},                             // other glyphs stay as they are
  };
  for (const auto& c : cases) EXPECT_EQ(ConsoleTextOfPaste(c.pasted), c.text);
}

TEST_F(TerminalConsoleDrawing, TheBlinkCellIsInverted) {
  screen.Clear();
  screen.PutText(u"xy");
  // Console column 1 is terminal columns 2 and 3, and both halves must be inverted or the glyph
  // would be split in two colours.
  screen.blinkColumn = 1;
  screen.blinkRow = 0;
  screen.blinkOn = true;
  DrawConsole(grid, screen, plane, false);
  EXPECT_EQ(grid.At(0, 0), (TermCell{U'\uFF58', kBlack, kWhite}));
  EXPECT_EQ(grid.At(2, 0), (TermCell{U'\uFF59', kWhite, kBlack}));
  EXPECT_EQ(grid.At(3, 0), (TermCell{kWideTail, kWhite, kBlack}));
  screen.blinkOn = false;
  // Drawing again with the blink off restores the colours, which shows that the inversion touches
  // the grid and not the screen's own cell.
  DrawConsole(grid, screen, plane, false);
  EXPECT_EQ(grid.At(2, 0), (TermCell{U'\uFF59', kBlack, kWhite}));
}

TEST_F(TerminalConsoleDrawing, PlaneRowsAreUpperHalfBlocksOfTwoPixels) {
  screen.Clear();
  screen.PutText(u"hidden");
  plane.Open(5, 40, 10); // each terminal pixel one picture pixel
  screen.SetForegroundColour(0xFF, 0, 0);
  plane.SetPixel(2, 0);
  screen.SetForegroundColour(0, 0xFF, 0);
  plane.SetPixel(2, 1);
  plane.SetPixel(39, 9);
  DrawConsole(grid, screen, plane, false);
  EXPECT_EQ(grid.At(2, 0), (TermCell{kUpperHalfBlock, 0x0000FF, 0x00FF00}));
  EXPECT_EQ(grid.At(0, 0), (TermCell{kUpperHalfBlock, kWhite, kWhite})) << "cleared to the background";
  EXPECT_EQ(grid.At(39, 4), (TermCell{kUpperHalfBlock, kWhite, 0x00FF00}));
  EXPECT_EQ(grid.At(0, 5).ch, U'\u3000') << "the first text row below the plane";
}

// A terminal pixel stands for several of the picture's: one unlike the
// picture's background among them is shown, so single points and one-pixel
// lines never vanish (they once did where the middle pixel was background).
TEST_F(TerminalConsoleDrawing, APixelUnlikeTheBackgroundIsNeverLost) {
  screen.Clear();
  screen.SetBackgroundColour(0, 0, 48); // the picture's background, as a program clears it
  plane.Open(5, 240, 80);               // each terminal pixel 6 x 8 of the picture's
  screen.SetBackgroundColour(0xFF, 0xFF, 0xFF);
  screen.SetForegroundColour(0xFF, 0, 0);
  plane.SetPixel(0, 0);                                // a corner of the first terminal pixel
  for (int x = 0; x < 240; ++x) plane.SetPixel(x, 13); // a line in the second row of terminal pixels
  screen.SetForegroundColour(0x20, 0x20, 0x60);
  plane.SetPixel(13, 70); // barely unlike the background, beside a pixel like it
  DrawConsole(grid, screen, plane, false);
  const Colour darkBlue = 0x300000, red = 0x0000FF;
  EXPECT_EQ(grid.At(0, 0), (TermCell{kUpperHalfBlock, red, red})) << "the point above, the line below";
  EXPECT_EQ(grid.At(39, 0), (TermCell{kUpperHalfBlock, darkBlue, red}));
  EXPECT_EQ(grid.At(2, 4), (TermCell{kUpperHalfBlock, 0x602020, darkBlue}));
  EXPECT_EQ(grid.At(5, 4), (TermCell{kUpperHalfBlock, darkBlue, darkBlue}));
}

TEST_F(TerminalConsoleDrawing, BandsAroundTheConsoleAndTheOutlineTurns) {
  CellGrid wide(120, 40);
  screen.Clear();
  DrawConsole(wide, screen, plane, false);
  EXPECT_EQ(wide.At(39, 9).bg, kBandColour) << "left of the console";
  EXPECT_EQ(wide.At(40, 9).bg, kWhite) << "the console's first cell";
  EXPECT_EQ(wide.At(80, 9).bg, kBandColour) << "right of it";
  // Portrait: 80 columns x 33 rows; landscape 89 x 30, centred above the bottom row.
  EXPECT_EQ(wide.At(19, 20).bg, kOutsideColour);
  EXPECT_EQ(wide.At(20, 20).bg, kBandColour);
  EXPECT_EQ(wide.At(60, 3).bg, kBandColour);
  // The last argument turns the outline to landscape. Portrait starts at column (120 - 80) / 2 =
  // 20 and row (39 - 33) / 2 = 3; landscape starts at column (120 - 89) / 2 = 15 and row (39 - 30)
  // / 2 = 4, so row 3 is now outside it.
  DrawConsole(wide, screen, plane, true);
  EXPECT_EQ(wide.At(16, 20).bg, kBandColour);
  EXPECT_EQ(wide.At(60, 3).bg, kOutsideColour);
}

} // namespace
} // namespace vz::terminal

namespace vz::terminal {
namespace {

// A forced form wins over the terminal's name; without one, "linux" and "vt100" get ASCII.
TEST(TerminalGlyphForm, FromTheEnvironment) {
  struct Case {
    const char *forced, *term;
    GlyphForm expected;
  } const cases[] = {
      {"", "xterm-256color", GlyphForm::FullWidth},
      {"", "screen", GlyphForm::FullWidth},
      {"", "linux", GlyphForm::Ascii},
      {"", "vt100", GlyphForm::Ascii},
      {"fullwidth", "linux", GlyphForm::FullWidth},
      {"ascii", "xterm", GlyphForm::Ascii},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectGlyphForm(c.forced, c.term), c.expected) << c.forced << "/" << c.term;
}

TEST_F(TerminalConsoleDrawing, AsciiFormShowsPrintableAsciiAsItselfPadded) {
  screen.Clear();
  screen.PutText(u"A\\~\u3042");
  DrawConsole(grid, screen, plane, false, GlyphForm::Ascii);
  // Narrow characters need a blank in their second column to keep the two-column cells aligned,
  // while U+3042 has no ASCII form and stays wide.
  const char32_t shown[] = {U'A', U' ', U'\\', U' ', U'~', U' ', U'\u3042', kWideTail};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(grid.At(x, 0).ch, shown[x]) << "column " << x;
}

} // namespace
} // namespace vz::terminal
