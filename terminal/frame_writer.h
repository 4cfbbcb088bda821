// Brings the terminal from what it shows to a new grid of cells with as few
// bytes as it can: it keeps a shadow of the terminal's cells and writes only
// the cells that differ, moving the cursor and changing the colours only where
// needed. The bytes of one frame are given out whole, for a single write.
#pragma once

#include <string>

#include "terminal/cell_grid.h"
#include "terminal/colour_depth.h"

namespace vz::terminal {

class FrameWriter {
public:
  explicit FrameWriter(ColourDepth depth) : depth_(depth) {}

  // The bytes that make the terminal show `next`; from then on the shadow is
  // `next`. Empty when nothing changed.
  std::string Update(const CellGrid& next);
  // What the terminal shows is unknown (a resize, another program drew on it):
  // the next update clears it and writes every cell.
  void Invalidate() { valid_ = false; }
  ColourDepth Depth() const { return depth_; }

private:
  void MoveTo(int x, int y, std::string& out);
  void SetColours(const TermCell& cell, std::string& out);
  void WriteCell(const TermCell& given, std::string& out);

  ColourDepth depth_;
  CellGrid shadow_;
  bool valid_ = false;
  // The terminal's cursor and colours while a frame is written; -1: unknown.
  int cursorX_ = -1, cursorY_ = -1;
  bool coloursKnown_ = false;
  Colour fg_ = 0, bg_ = 0;
};

} // namespace vz::terminal
