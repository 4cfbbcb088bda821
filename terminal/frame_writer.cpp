#include "terminal/frame_writer.h"

#include "platform/utf8.h"

namespace vz::terminal {

namespace {
// What the shadow holds for a cell whose contents on the terminal are not
// known: a value no cell of a grid can have, so the cell is written.
constexpr char32_t kUnknownCell = 0xFFFFFFFE;
} // namespace

std::string FrameWriter::Update(const CellGrid& next) {
  std::string out;
  cursorX_ = cursorY_ = -1;
  coloursKnown_ = false;
  if (!valid_ || shadow_.Width() != next.Width() || shadow_.Height() != next.Height()) {
    out += "\x1b[0m\x1b[2J";
    // A shadow that matches no cell: every cell is written.
    shadow_ = CellGrid(next.Width(), next.Height(), TermCell{kUnknownCell, 0, 0});
    valid_ = true;
  }
  for (int y = 0; y < next.Height(); ++y) {
    // A cell written over half of a wide glyph the terminal shows takes the
    // whole glyph away: its other half must be written again too.
    for (int x = 0; x < next.Width(); ++x) {
      if (shadow_.At(x, y) == next.At(x, y)) continue;
      const bool tail = shadow_.At(x, y).ch == kWideTail;
      if (tail && x > 0) shadow_.At(x - 1, y).ch = kUnknownCell;
      if (!tail && x + 1 < next.Width() && shadow_.At(x + 1, y).ch == kWideTail) shadow_.At(x + 1, y).ch = kUnknownCell;
    }
    for (int x = 0; x < next.Width(); ++x) {
      const TermCell& cell = next.At(x, y);
      if (cell.ch == kWideTail) {
        // The right half of the wide glyph on its left is written with it; a
        // tail whose glyph was drawn over (by a box, at the grid's edge) shows a
        // blank of its own.
        const bool orphan = x == 0 || ColumnsOf(next.At(x - 1, y).ch) != 2;
        if (orphan && !(shadow_.At(x, y) == cell)) {
          MoveTo(x, y, out);
          WriteCell(TermCell{U' ', cell.fg, cell.bg}, out);
          shadow_.At(x, y) = cell;
        }
        continue;
      }
      const bool wide = ColumnsOf(cell.ch) == 2 && x + 1 < next.Width() && next.At(x + 1, y).ch == kWideTail;
      const bool changed = !(shadow_.At(x, y) == cell) || (wide && !(shadow_.At(x + 1, y) == next.At(x + 1, y)));
      if (!changed) continue;
      MoveTo(x, y, out);
      if (wide) {
        WriteCell(cell, out);
        shadow_.At(x, y) = cell;
        shadow_.At(x + 1, y) = next.At(x + 1, y);
      } else {
        // A wide glyph that would stand alone in the last column shows as a blank.
        WriteCell(ColumnsOf(cell.ch) == 2 ? TermCell{U' ', cell.fg, cell.bg} : cell, out);
        shadow_.At(x, y) = cell;
      }
    }
  }
  return out;
}

void FrameWriter::MoveTo(int x, int y, std::string& out) {
  if (x == cursorX_ && y == cursorY_) return;
  if (y == cursorY_ && cursorX_ >= 0 && x > cursorX_ && x - cursorX_ <= 4) {
    out += "\x1b[";
    out += std::to_string(x - cursorX_);
    out += 'C';
  } else if (x == 0) {
    out += "\x1b[";
    out += std::to_string(y + 1);
    out += 'H';
  } else {
    out += "\x1b[";
    out += std::to_string(y + 1);
    out += ';';
    out += std::to_string(x + 1);
    out += 'H';
  }
  cursorX_ = x;
  cursorY_ = y;
}

void FrameWriter::SetColours(const TermCell& cell, std::string& out) {
  if (coloursKnown_ && cell.fg == fg_ && cell.bg == bg_) return;
  out += "\x1b[";
  AppendColourParameters(cell.fg, cell.bg, depth_, out);
  out += 'm';
  fg_ = cell.fg;
  bg_ = cell.bg;
  coloursKnown_ = true;
}

void FrameWriter::WriteCell(const TermCell& given, std::string& out) {
  // Without colour the plane's pixels are drawn or left blank by their lightness.
  const TermCell cell = depth_ == ColourDepth::None && given.ch == kUpperHalfBlock
                            ? TermCell{MonochromeHalfBlocks(given.fg, given.bg), 0, 0}
                            : given;
  SetColours(cell, out);
  const char32_t ch = cell.ch < 0x20 || (cell.ch >= 0x7F && cell.ch < 0xA0) || cell.ch > 0x10FFFF ||
                              (cell.ch >= 0xD800 && cell.ch <= 0xDFFF)
                          ? U' '
                          : cell.ch;
  AppendUtf8(ch, out);
  switch (ColumnsOf(ch)) {
  case 2: cursorX_ += 2; break;
  case 1: cursorX_ += 1; break;
  default: cursorX_ = cursorY_ = -1; break; // the terminal decides how far it moved
  }
}

} // namespace vz::terminal
