// The console as the terminal shows it: every console cell two terminal columns
// wide and one row high, the text area centred in the terminal above the
// soft-key row, the gray bands around it inside the outline of the handheld's
// screen (portrait or landscape, as `orient` turned it), the graphics plane in
// its rows as upper-half blocks (each console cell shows 2 x 2 of the plane's
// pixels as the window's enlarged picture shows them there, nearest pixel), and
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

inline constexpr Colour kOutsideColour = 0x000000;     // beyond the handheld's screen
inline constexpr char32_t kUpperHalfBlock = U'\u2580'; // fg the upper pixel, bg the lower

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

// Which pixel of a width x height picture the terminal shows at plane pixel
// (x, y) of a graphics area of `columns` x `graphicsRows` console cells: the
// pixel the window's enlarged picture shows at the middle of that quarter
// cell. -1 where the window shows the gray margin.
class PlaneSampler {
public:
  PlaneSampler(int columns, int graphicsRows, int width, int height);
  long PixelIndex(int x, int y) const;

private:
  int width_;
  PictureFit fit_;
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
void DrawConsole(CellGrid& grid, const Screen& screen, GraphicsPlane& plane, bool landscape,
                 GlyphForm form = GlyphForm::FullWidth);

// Draws the one line that says how large the terminal must be.
void DrawTooSmall(CellGrid& grid, const ConsolePlacement& placement);

} // namespace vz::terminal
