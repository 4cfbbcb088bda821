// The console as the terminal shows it: every console cell two terminal columns
// wide and one row high, the text area centred in the terminal above the
// soft-key row, the gray bands around it inside the outline of the handheld's
// screen (portrait or landscape, as `orient` turned it), the graphics plane in
// its rows as upper-half blocks (each console cell shows 2 x 2 of the plane's
// pixels as the window's enlarged picture shows them there: of the picture's
// pixels within each, the one most unlike the picture's background, so that
// thin lines and single points never vanish), and
// the blink cell inverted while the blink is on. Reads the screen's shared
// fields with Screen::LoadShared and the plane only under its lock.
#pragma once

#include <string>
#include <string_view>

#include "console/geometry.h"
#include "console/graphics_plane.h"
#include "console/screen.h"
#include "terminal/cell_grid.h"

namespace vz::terminal {

inline constexpr Colour kOutsideColour = 0x000000; // beyond the handheld's screen

// Where the console stands in a terminal of this size (the bottom row is the
// soft-key row): the terminal cell of console cell (0, 0), and whether the
// whole console fits.
struct ConsolePlacement {
  int left = 0;
  int top = 0;
  bool fits = false;
  int neededWidth = 0; // the smallest terminal that shows it whole
  int neededHeight = 0;
};
ConsolePlacement PlaceConsole(int terminalWidth, int terminalHeight, int columns, int rows);

// The outline of the handheld's screen in terminal cells, centred above the
// soft-key row and cut to the terminal.
Rect ScreenOutline(int terminalWidth, int terminalHeight, bool landscape);

// Which pixels of a width x height picture the terminal shows in a graphics
// area of `columns` x `graphicsRows` console cells, cut into across x down
// samples (by default a terminal cell's two half blocks: 2 x 2 a console
// cell), as the window's enlarged picture shows them there.
class PlaneSampler {
public:
  PlaneSampler(int columns, int graphicsRows, int width, int height, int across = 0, int down = 0);
  // The pixel the window shows at the middle of sample (x, y); -1 where it
  // shows the gray margin.
  long PixelIndex(int x, int y) const;
  // The picture's pixels that the window shows within sample (x, y), as a
  // half-open rectangle; empty where its middle shows the margin.
  Rect PixelArea(int x, int y) const;

private:
  int width_;
  int areaWidth_, areaHeight_; // the window's pixels of the graphics area
  int across_, down_;
  PictureFit fit_;
};

// The colours the terminal shows for the samples of a plane: of the picture's
// pixels within a sample, the one most unlike the picture's background (the
// colour most of its pixels have), so that thin lines and single points never
// vanish; the band colour in the margin. Only while the plane's lock is held.
class PlanePicture {
public:
  PlanePicture(const GraphicsPlane& plane, const PlaneSampler& sampler);
  Colour ColourAt(int x, int y) const;

private:
  Colour Pixel(std::size_t index) const { return plane_.SharedPixel(index) & 0xFFFFFF; }

  const GraphicsPlane& plane_;
  const PlaneSampler& sampler_;
  std::size_t width_;
  Colour background_ = 0;
};

// How console characters are shown: the console's full-width glyphs, or, for
// terminals whose font has none (the Linux console), printable ASCII as itself
// in the cell's first column.
enum class GlyphForm { FullWidth, Ascii };

// The form for a terminal: `forced` (fullwidth or ascii) wins; the Linux
// console and the plain VT terminals get Ascii, anything else FullWidth.
GlyphForm DetectGlyphForm(std::string_view forced, std::string_view term);

// The terminal character that shows a stored one. In the full-width form every
// console character is one wide character, so that text copied out of the
// terminal holds one character per console cell: the console's glyphs
// (MapGlyph), a blank as the ideographic space, and the quotation mark and
// apostrophe as their full-width forms (the console's curly quotes are of a
// width terminals do not agree on, and would be padded with a blank).
char32_t TerminalGlyph(char16_t stored, GlyphForm form);

// Text pasted into the terminal with the characters the full-width form draws
// read back as the console characters they show, so that a listed line copied
// out of the terminal and pasted back is the same line: the full-width forms
// U+FF01..U+FF5E, the ideographic space and the full-width yen sign (the
// reverse solidus). Only the bracketed paste is read so; typing stays as typed.
std::u16string ConsoleTextOfPaste(std::u16string_view pasted);

// Draws the whole console picture into `grid` (sized to the terminal).
// With planeAsImage the plane's rows are left blank, for an image of it.
void DrawConsole(CellGrid& grid, const Screen& screen, GraphicsPlane& plane, bool landscape,
                 GlyphForm form = GlyphForm::FullWidth, bool planeAsImage = false);

// Draws the one line that says how large the terminal must be.
void DrawTooSmall(CellGrid& grid, const ConsolePlacement& placement);

} // namespace vz::terminal
