// The console as the terminal shows it: every console cell two terminal columns
// wide and one row high, the text area centred in the terminal above the
// soft-key row, the gray bands around it inside the outline of the handheld's
// screen (portrait or landscape, as `orient` turned it), the graphics plane in
// its rows as upper-half blocks (each console cell shows 2 x 2 of the plane's
// pixels as the window's enlarged picture shows them there, nearest pixel), and
// the blink cell inverted while the blink is on. Reads the screen's shared
// fields with Screen::LoadShared and the plane only under its lock.
#pragma once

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

// Draws the whole console picture into `grid` (sized to the terminal).
void DrawConsole(CellGrid& grid, const Screen& screen, GraphicsPlane& plane, bool landscape,
                 GlyphForm form = GlyphForm::FullWidth);

// Draws the one line that says how large the terminal must be.
void DrawTooSmall(CellGrid& grid, const ConsolePlacement& placement);

} // namespace vz::terminal
