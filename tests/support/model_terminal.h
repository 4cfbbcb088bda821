// A tiny terminal for the tests of the terminal face's output: it carries out
// the cursor moves of CSI H and CSI C, the 24-bit colours of CSI m, the clear of
// CSI J and characters (wide ones take two cells; writing over half of a wide
// glyph blanks its other half, as terminals do), so a test can check that the
// bytes written really produce the grid they were made from.
#pragma once

#include <string>
#include <vector>

#include "platform/utf8.h"
#include "terminal/cell_grid.h"

namespace vz::testing {

using terminal::CellGrid;
using terminal::ColumnsOf;
using terminal::kWideTail;
using terminal::TermCell;

class ModelTerminal {
public:
  ModelTerminal(int width, int height) : grid_(width, height, TermCell{U'?', 1, 1}) {}
  void Run(const std::string& bytes) {
    const std::u16string units = DecodeUtf8(bytes);
    for (std::size_t i = 0; i < units.size(); ++i) {
      if (units[i] == 0x1b && i + 1 < units.size() && units[i + 1] == u'[') {
        std::string params;
        i += 2;
        while (i < units.size() && (units[i] < 0x40 || units[i] > 0x7E)) params += static_cast<char>(units[i++]);
        Csi(params, static_cast<char>(units[i]));
        continue;
      }
      char32_t ch = units[i];
      if (ch >= 0xD800 && ch <= 0xDBFF) ch = 0x10000 + ((ch - 0xD800) << 10) + (units[++i] - 0xDC00);
      // As terminals do: writing over half of a wide glyph blanks its other half.
      for (const int at : {x_, x_ + (ColumnsOf(ch) == 2 ? 1 : 0)}) {
        if (!grid_.Inside(at, y_)) continue;
        if (grid_.At(at, y_).ch == kWideTail && at > 0) grid_.At(at - 1, y_).ch = U' ';
        if (grid_.At(at, y_).ch != kWideTail && grid_.Inside(at + 1, y_) && grid_.At(at + 1, y_).ch == kWideTail) {
          grid_.At(at + 1, y_).ch = U' ';
        }
      }
      grid_.Put(x_, y_, TermCell{ch, fg_, bg_});
      if (ColumnsOf(ch) == 2) grid_.Put(x_ + 1, y_, TermCell{kWideTail, fg_, bg_});
      x_ += ColumnsOf(ch) == 2 ? 2 : 1;
    }
  }
  const CellGrid& Grid() const { return grid_; }

private:
  void Csi(const std::string& params, char final) {
    std::vector<int> n;
    std::string part;
    for (const char c : params + ";") {
      if (c == ';') {
        n.push_back(part.empty() ? 0 : std::stoi(part));
        part.clear();
      } else {
        part += c;
      }
    }
    if (final == 'H') {
      y_ = (n.size() > 0 && n[0] > 0 ? n[0] : 1) - 1;
      x_ = (n.size() > 1 && n[1] > 0 ? n[1] : 1) - 1;
    } else if (final == 'C') {
      x_ += n[0] > 0 ? n[0] : 1;
    } else if (final == 'J') {
      for (int y = 0; y < grid_.Height(); ++y)
        for (int x = 0; x < grid_.Width(); ++x) grid_.At(x, y) = TermCell{U' ', 0xFFFFFF, 0};
    } else if (final == 'm' && n.size() == 10 && n[0] == 38) {
      fg_ = static_cast<Colour>(n[2] | n[3] << 8 | n[4] << 16);
      bg_ = static_cast<Colour>(n[7] | n[8] << 8 | n[9] << 16);
    }
  }
  CellGrid grid_;
  int x_ = 0, y_ = 0;
  Colour fg_ = 0xFFFFFF, bg_ = 0;
};

// The grid as a terminal shows it: a wide glyph without its right half, or a
// right half without its glyph, is a blank, and so is a control character.
inline CellGrid AsShown(const CellGrid& grid) {
  CellGrid shown = grid;
  for (int y = 0; y < grid.Height(); ++y) {
    for (int x = 0; x < grid.Width(); ++x) {
      const char32_t ch = grid.At(x, y).ch;
      const bool wide = ColumnsOf(ch) == 2;
      const bool orphanLead = wide && !(x + 1 < grid.Width() && grid.At(x + 1, y).ch == kWideTail);
      const bool orphanTail = ch == kWideTail && !(x > 0 && ColumnsOf(grid.At(x - 1, y).ch) == 2);
      const bool control = ch != kWideTail &&
                           (ch < 0x20 || (ch >= 0x7F && ch < 0xA0) || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF));
      if (orphanLead || orphanTail || control) shown.At(x, y).ch = U' ';
    }
  }
  return shown;
}

} // namespace vz::testing
