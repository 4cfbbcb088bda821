/*
 * Builds one frame of the console in a grid of terminal cells, from geometry to colours.
 * PlaceConsole and ScreenOutline do the cell arithmetic, then DrawConsole paints in layers:
 * background, plane rows, text rows, each later one overwriting the one before. For the plane,
 * PlaneSampler maps a sample to picture pixels without reading any, and PlanePicture reads those
 * pixels and picks a colour. The caller checks that the console fits before drawing it, and
 * otherwise calls DrawTooSmall with the same placement.
 */
#include "terminal/console_picture.h"

#include <algorithm>
#include <string>

#include "console/glyph.h"
#include "terminal/colour_depth.h"

namespace vz::terminal {

namespace {

// The window's cell of the handheld's font, in its pixels: a console cell is
// two terminal columns, so a terminal column stands for half of its width.
constexpr int kWindowCellWidth = 12;
constexpr int kWindowCellHeight = 16;
// The handheld's client area in its pixels, portrait.
constexpr int kClientWidth = 480;
constexpr int kClientHeight = 536;

// A stored unit is 16 bits, so half of a surrogate pair can stand alone in a cell; it is no
// character and is drawn as blank. The ideographic space is not caught here: it goes out as a wide
// character.
bool ShowsNothing(char32_t glyph) { return glyph == 0 || glyph == U' ' || (glyph >= 0xD800 && glyph <= 0xDFFF); }

} // namespace

// For 20 x 8 console cells in an 80 x 24 terminal: needs 40 x 9, left (80 - 40) / 2 = 20, top (23
// - 8) / 2 = 7. When the console does not fit, left and top can be negative.
ConsolePlacement PlaceConsole(int terminalWidth, int terminalHeight, int columns, int rows) {
  ConsolePlacement placement;
  placement.neededWidth = 2 * columns;
  placement.neededHeight = rows + 1;
  placement.fits = terminalWidth >= placement.neededWidth && terminalHeight >= placement.neededHeight;
  placement.left = (terminalWidth - 2 * columns) / 2;
  placement.top = (terminalHeight - 1 - rows) / 2;
  return placement;
}

// Portrait gives 480 * 2 / 12 = 80 columns and 536 / 16 = 33 rows, landscape 89 and 30. In an 80 x
// 24 terminal the portrait outline would run from row -5 to 28 and is cut to 0..23.
Rect ScreenOutline(int terminalWidth, int terminalHeight, bool landscape) {
  const int width = (landscape ? kClientHeight : kClientWidth) * 2 / kWindowCellWidth;
  const int height = (landscape ? kClientWidth : kClientHeight) / kWindowCellHeight;
  const int room = std::max(0, terminalHeight - 1);
  Rect outline{(terminalWidth - width) / 2, (room - height) / 2, 0, 0};
  outline.right = outline.left + width;
  outline.bottom = outline.top + height;
  return Rect{std::max(0, outline.left), std::max(0, outline.top), std::min(terminalWidth, outline.right),
              std::min(room, outline.bottom)};
}

// The area sizes are declared before fit_, which is computed from them. With no graphics rows and
// no `down` given, down_ is 0 and a divisor later, so no sample may be asked for then.
PlaneSampler::PlaneSampler(int columns, int graphicsRows, int width, int height, int across, int down)
    : width_(width),
      areaWidth_(columns * kWindowCellWidth),
      areaHeight_(graphicsRows * kWindowCellHeight),
      across_(across > 0 ? across : 2 * columns),
      down_(down > 0 ? down : 2 * graphicsRows),
      fit_(GraphicsFitRect(Rect{0, 0, areaWidth_, areaHeight_}, width, height)) {}

// The index counts row by row, width_ pixels to a row. With 20 x 10 console cells the area is 240
// x 160 window pixels and a default sample is 6 x 8, so sample (0, 0) is looked up at (3, 4).
long PlaneSampler::PixelIndex(int x, int y) const {
  if (fit_.scaleX <= 0 || fit_.scaleY <= 0) return -1;
  // The middle of the sample's part of the area, in the window's pixels.
  const int wx = static_cast<int>((2L * x + 1) * areaWidth_ / (2L * across_));
  const int wy = static_cast<int>((2L * y + 1) * areaHeight_ / (2L * down_));
  const Rect& picture = fit_.picture;
  if (wx < picture.left || wx >= picture.right || wy < picture.top || wy >= picture.bottom) return -1;
  const long px = (wx - picture.left) / fit_.scaleX;
  const long py = (wy - picture.top) / fit_.scaleY;
  return py * width_ + px;
}

// The ASCII form tests for the ideographic space first, so that it becomes a plain blank instead
// of reaching MapGlyph.
char32_t TerminalGlyph(char16_t stored, GlyphForm form) {
  if (form == GlyphForm::Ascii) {
    if (stored == u'\u3000') return U' ';
    return stored >= 0x20 && stored <= 0x7E ? stored : MapGlyph(stored);
  }
  switch (stored) {
  case 0:
  case u' ':
  case u'\u3000': return U'\u3000';
  case u'"': return U'\uFF02';
  case u'\'': return U'\uFF07';
  default: return MapGlyph(stored);
  }
}

// Each unit is converted before blanks are trimmed, so ideographic spaces at a line's end go too;
// leading and inner blanks stay. U+FF21 less 0xFEE0 is 0x41, 'A'.
std::u16string ConsoleTextOfPaste(std::u16string_view pasted) {
  std::u16string text;
  text.reserve(pasted.size());
  for (char16_t unit : pasted) {
    if (unit >= 0xFF01 && unit <= 0xFF5E) {
      unit = static_cast<char16_t>(unit - 0xFEE0);
    } else if (unit == u'\u3000') {
      unit = u' ';
    } else if (unit == u'\uFFE5') {
      unit = u'\\';
    }
    // Blanks at the end of a line are the rest of its row, copied with it: the
    // console drops them from a line anyway, but typed they would wrap it.
    if (unit == u'\r' || unit == u'\n') {
      while (!text.empty() && text.back() == u' ') text.pop_back();
    }
    text += unit;
  }
  while (!text.empty() && text.back() == u' ') text.pop_back();
  return text;
}

// A sample is wholly margin or picture, as its middle decides, even where it straddles the edge.
Rect PlaneSampler::PixelArea(int x, int y) const {
  if (PixelIndex(x, y) < 0) return Rect{};
  const Rect& picture = fit_.picture;
  const int left = std::max(picture.left, static_cast<int>(static_cast<long>(x) * areaWidth_ / across_));
  const int top = std::max(picture.top, static_cast<int>(static_cast<long>(y) * areaHeight_ / down_));
  // Rounded up: a sample smaller than a window pixel still holds the one it is in.
  const int right = std::min(picture.right, static_cast<int>(((x + 1L) * areaWidth_ + across_ - 1) / across_));
  const int bottom = std::min(picture.bottom, static_cast<int>(((y + 1L) * areaHeight_ + down_ - 1) / down_));
  if (right <= left || bottom <= top) return Rect{};
  // The last window pixel is converted and then 1 added, so a partly covered picture pixel counts.
  // At scale 5 with the picture at 0, window pixels 6..11 give 6 / 5 = 1 to 11 / 5 + 1 = 3: pixels
  // 1 and 2.
  return Rect{(left - picture.left) / fit_.scaleX, (top - picture.top) / fit_.scaleY,
              (right - 1 - picture.left) / fit_.scaleX + 1, (bottom - 1 - picture.top) / fit_.scaleY + 1};
}

// Keeps references, so plane and sampler must outlive it. The constructor reads the whole plane
// once.
PlanePicture::PlanePicture(const GraphicsPlane& plane, const PlaneSampler& sampler)
    : plane_(plane), sampler_(sampler), width_(static_cast<std::size_t>(plane.Width())) {
  // The colour most of the pixels have, by a majority vote: one pass, no table.
  std::size_t votes = 0;
  for (std::size_t i = 0; i < width_ * static_cast<std::size_t>(plane.Height()); ++i) {
    const Colour colour = Pixel(i);
    // A colour held by more than half the pixels always survives the vote; without one, the
    // survivor depends on the pixels' order.
    if (votes == 0) {
      background_ = colour;
      votes = 1;
    } else if (colour == background_) {
      ++votes;
    } else {
      --votes;
    }
  }
}

Colour PlanePicture::ColourAt(int x, int y) const {
  const Rect area = sampler_.PixelArea(x, y);
  if (area.right <= area.left || area.bottom <= area.top) return kBandColour;
  Colour shown = Pixel(static_cast<std::size_t>(area.top) * width_ + static_cast<std::size_t>(area.left));
  int unlike = ColourDistance(shown, background_);
  for (int py = area.top; py < area.bottom; ++py) {
    for (int px = area.left; px < area.right; ++px) {
      const Colour colour = Pixel(static_cast<std::size_t>(py) * width_ + static_cast<std::size_t>(px));
      const int distance = ColourDistance(colour, background_);
      // Strictly greater, so among equally distant colours the first in row order stays.
      if (distance > unlike) {
        shown = colour;
        unlike = distance;
      }
    }
  }
  return shown;
}

// Names are compared exactly, and an unknown `forced` value falls through to the terminal's name.
GlyphForm DetectGlyphForm(std::string_view forced, std::string_view term) {
  if (forced == "ascii") return GlyphForm::Ascii;
  if (forced == "fullwidth") return GlyphForm::FullWidth;
  if (term == "linux" || term == "vt100" || term == "vt102" || term == "vt220" || term == "ansi" || term == "cons25") {
    return GlyphForm::Ascii;
  }
  return GlyphForm::FullWidth;
}

void DrawConsole(CellGrid& grid, const Screen& screen, GraphicsPlane& plane, bool landscape, GlyphForm form,
                 bool planeAsImage) {
  // Clamped because these bound the cell indexes below.
  const int columns = std::clamp(Screen::LoadShared(screen.columns), 1, kMaxScreenSize);
  const int rows = std::clamp(Screen::LoadShared(screen.rows), 1, kMaxScreenSize);
  const ConsolePlacement at = PlaceConsole(grid.Width(), grid.Height(), columns, rows);

  const Rect outline = ScreenOutline(grid.Width(), grid.Height(), landscape);
  // Stops short of the bottom row, which is left to the soft keys.
  for (int y = 0; y + 1 < grid.Height(); ++y) {
    for (int x = 0; x < grid.Width(); ++x) {
      const bool inside = x >= outline.left && x < outline.right && y >= outline.top && y < outline.bottom;
      grid.At(x, y) = TermCell{U' ', kBandColour, inside ? kBandColour : kOutsideColour};
    }
  }

  int firstTextRow = 0;
  {
    // Held from the open check to the last pixel read, so the plane's size and pixels belong
    // together.
    const auto lock = plane.Lock();
    if (plane.IsOpen()) {
      // While the plane is closed this stays 0 and text fills every row.
      firstTextRow = std::clamp(screen.graphicsRows, 0, rows);
      const PlaneSampler sampler(columns, firstTextRow, plane.Width(), plane.Height());
      const PlanePicture picture(plane, sampler);
      for (int row = 0; row < firstTextRow; ++row) {
        for (int x = 0; x < 2 * columns; ++x) {
          // Left blank under an image of the plane, which the face draws over them.
          grid.Put(at.left + x, at.top + row,
                   planeAsImage
                       ? TermCell{U' ', kBandColour, kBandColour}
                       : TermCell{kUpperHalfBlock, picture.ColourAt(x, 2 * row), picture.ColourAt(x, 2 * row + 1)});
        }
      }
    }
  }

  // Read once before the loop, so that at most one cell is inverted in a frame.
  const bool blinkOn = Screen::LoadShared(screen.blinkOn);
  const int blinkRow = Screen::LoadShared(screen.blinkRow);
  const int blinkColumn = Screen::LoadShared(screen.blinkColumn);
  for (int row = firstTextRow; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const int index = Screen::CellIndex(column, row);
      Colour fg = Screen::LoadShared(screen.cellForeground[static_cast<std::size_t>(index)]) & 0xFFFFFF;
      Colour bg = Screen::LoadShared(screen.cellBackground[static_cast<std::size_t>(index)]) & 0xFFFFFF;
      if (blinkOn && row == blinkRow && column == blinkColumn) std::swap(fg, bg);
      const char16_t stored = Screen::LoadShared(screen.cellChar[static_cast<std::size_t>(index)]);
      const char32_t glyph = TerminalGlyph(stored, form);
      const int x = at.left + 2 * column;
      const int y = at.top + row;
      // Every branch writes both columns, so nothing of the background shows through.
      if (ShowsNothing(glyph)) {
        grid.Put(x, y, TermCell{U' ', fg, bg});
        grid.Put(x + 1, y, TermCell{U' ', fg, bg});
      } else if (ColumnsOf(glyph) == 2) {
        grid.Put(x, y, TermCell{glyph, fg, bg});
        grid.Put(x + 1, y, TermCell{kWideTail, fg, bg});
      } else {
        // A glyph one column wide is padded to the cell's two columns.
        grid.Put(x, y, TermCell{glyph, fg, bg});
        grid.Put(x + 1, y, TermCell{U' ', fg, bg});
      }
    }
  }
}

void DrawTooSmall(CellGrid& grid, const ConsolePlacement& placement) {
  for (int y = 0; y < grid.Height(); ++y) {
    for (int x = 0; x < grid.Width(); ++x) grid.At(x, y) = TermCell{U' ', 0xFFFFFF, 0x000000};
  }
  // The longest of these that fits the terminal's width.
  const std::string needed = std::to_string(placement.neededWidth) + "x" + std::to_string(placement.neededHeight);
  const std::string forms[] = {
      "voroveZE needs a terminal of at least " + needed + " (this one is " + std::to_string(grid.Width()) + "x" +
          std::to_string(grid.Height()) + ")",
      "voroveZE needs at least " + needed,
      "needs " + needed,
      needed,
  };
  // Used even when it is wider than the terminal. On 20 columns with 40x9 needed, the loop stops
  // at "needs 40x9".
  std::string text = forms[3];
  for (const std::string& form : forms) {
    if (static_cast<int>(form.size()) <= grid.Width()) {
      text = form;
      break;
    }
  }
  grid.PutText(0, 0, std::u32string(text.begin(), text.end()), 0xFFFFFF, 0x000000);
}

} // namespace vz::terminal
