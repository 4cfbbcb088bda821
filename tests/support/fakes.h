// A console surface that records what the model asks of it, and small helpers to
// put text into a screen and read it back, for the console's unit tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "console/surface.h"

namespace vz::testing {

struct CellCall {
  int column, row;
  friend bool operator==(const CellCall&, const CellCall&) = default;
};
struct RowsCall {
  int first, second;
  friend bool operator==(const RowsCall&, const RowsCall&) = default;
};
struct PixelCall {
  int x, y;
  Colour colour;
  friend bool operator==(const PixelCall&, const PixelCall&) = default;
};

class RecordingSurface final : public ConsoleSurface {
public:
  void BeginOutput() override { ++begins; }
  void EndOutput() override { ++ends; }
  void DrawCell(int column, int row) override { drawn.push_back({column, row}); }
  void InvalidateRows(int firstRow, int lastRow) override {
    invalidated.push_back({firstRow, lastRow});
  }
  void ScrollRows(int top, int count) override { scrolled.push_back({top, count}); }
  void InvalidateAll() override { ++allInvalidated; }
  void Beep() override { ++beeps; }
  void PlaceComposition() override { ++compositions; }
  void RepaintGraphics() override { ++graphicsRepaints; }
  void ShowPixel(int x, int y, Colour colour) override { pixels.push_back({x, y, colour}); }
  void Transcript(char16_t unit, bool typed) override {
    (typed ? typedText : printedText).push_back(unit);
  }

  void Reset() { *this = RecordingSurface{}; }

  int begins = 0, ends = 0, allInvalidated = 0, beeps = 0, compositions = 0;
  int graphicsRepaints = 0;
  std::vector<CellCall> drawn;
  std::vector<RowsCall> invalidated;
  std::vector<RowsCall> scrolled;   // (top, count)
  std::vector<PixelCall> pixels;
  std::u16string printedText;       // transcript units with typed = false
  std::u16string typedText;         // transcript units with typed = true
};

// The characters of columns 0..columns-1 of a row, 0 cells shown as blanks,
// trailing blanks removed.
inline std::u16string RowText(const Screen& screen, int row) {
  std::u16string text;
  for (int c = 0; c < screen.columns; ++c) {
    const char16_t ch = screen.cellChar[Screen::CellIndex(c, row)];
    text.push_back(ch == 0 ? u' ' : ch);
  }
  while (!text.empty() && text.back() == u' ') text.pop_back();
  return text;
}

// Stores text into a row directly (no output effects), starting at column 0.
inline void FillRow(Screen& screen, int row, std::u16string_view text) {
  for (int c = 0; c < static_cast<int>(text.size()); ++c) {
    screen.WriteCell(c, row, text[c], false);
  }
}

} // namespace vz::testing
