// What the terminal shows, cell by cell: a character and its two colours per
// terminal cell. A character two columns wide stands in its left cell; its right
// cell holds kWideTail with the same colours.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "console/surface.h"

namespace vz::terminal {

inline constexpr char32_t kWideTail = 0xFFFFFFFF;
// Two pixels of the graphics plane in one cell: fg the upper pixel, bg the lower.
inline constexpr char32_t kUpperHalfBlock = U'\u2580';

struct TermCell {
  char32_t ch = U' ';
  Colour fg = 0xFFFFFF;
  Colour bg = 0;
  friend bool operator==(const TermCell&, const TermCell&) = default;
};

class CellGrid {
public:
  CellGrid() = default;
  CellGrid(int width, int height, TermCell fill = {})
      : width_(width > 0 ? width : 0),
        height_(height > 0 ? height : 0),
        cells_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  TermCell& At(int x, int y) { return cells_[Index(x, y)]; }
  const TermCell& At(int x, int y) const { return cells_[Index(x, y)]; }
  // Sets a cell when it lies inside; a cell outside is left alone.
  void Put(int x, int y, TermCell cell) {
    if (Inside(x, y)) At(x, y) = cell;
  }
  // Writes text from (x, y) on, one column per character, cut at the right edge.
  void PutText(int x, int y, std::u32string_view text, Colour fg, Colour bg) {
    for (const char32_t ch : text) Put(x++, y, TermCell{ch, fg, bg});
  }
  friend bool operator==(const CellGrid&, const CellGrid&) = default;

private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }
  int width_ = 0;
  int height_ = 0;
  std::vector<TermCell> cells_;
};

// How many terminal columns a character takes: 2 for the wide characters
// (CJK, kana, hangul, the full-width forms), 1 for the characters every
// terminal shows one column wide, and 0 for those whose width terminals do not
// agree on (ambiguous, combining and unassigned ones): after writing one of
// those the cursor's column is not known.
int ColumnsOf(char32_t ch);

} // namespace vz::terminal
