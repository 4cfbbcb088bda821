#include "console/screen.h"

#include <algorithm>

namespace vz {

void Screen::SetCursor(int column, int row) {
  StoreShared(cursorColumn, static_cast<std::int16_t>(column));
  StoreShared(cursorRow, static_cast<std::int16_t>(row));
  surface_->PlaceComposition();
}

void Screen::BlankCell(int column, int row) {
  const int index = CellIndex(column, row);
  StoreShared(cellChar[index], u' ');
  StoreShared(cellForeground[index], foreground);
  StoreShared(cellBackground[index], background);
  StoreShared(cellProtected[index], std::uint32_t{0});
}

void Screen::CopyCell(int toColumn, int toRow, int fromColumn, int fromRow) {
  const int to = CellIndex(toColumn, toRow);
  const int from = CellIndex(fromColumn, fromRow);
  StoreShared(cellChar[to], cellChar[from]);
  StoreShared(cellForeground[to], cellForeground[from]);
  StoreShared(cellBackground[to], cellBackground[from]);
  StoreShared(cellProtected[to], cellProtected[from]);
}

void Screen::WriteCell(int column, int row, char16_t ch, bool protect) {
  const int index = CellIndex(column, row);
  StoreShared(cellChar[index], ch);
  StoreShared(cellForeground[index], foreground);
  StoreShared(cellBackground[index], background);
  StoreShared(cellProtected[index], std::uint32_t{protect ? 1u : 0u});
}

void Screen::ClearRow(int row) {
  if (row < 0 || row >= kMaxScreenSize) return;
  const auto blank = [&](auto& cells, auto value) {
    const int stored = cells.StoredRow(row);
    for (int column = 0; column < columns; ++column) StoreShared(cells.AtStored(stored, column), value);
  };
  blank(cellChar, u' ');
  blank(cellForeground, foreground);
  blank(cellBackground, background);
  blank(cellProtected, std::uint32_t{0});
  StoreShared(rowContinues[row], std::uint8_t{0});
}

void Screen::ClearAll() {
  for (int row = 0; row < rows; ++row) ClearRow(row);
}

void Screen::PutString(std::u16string_view text, bool protect) {
  surface_->BeginOutput();
  PutUnits(text, protect, true);
  surface_->EndOutput();
}

void Screen::PutUnits(std::u16string_view text, bool protect, bool transcript) {
  for (const char16_t unit : text) {
    if (unit == 0) break;
    if (unit == u'\r') continue;
    if (transcript) surface_->Transcript(unit, typing_);
    switch (unit) {
    case u'\n': NewLine(); break;
    case u'\t': Tab(); break;
    case u'\b': BackspaceUnit(); break;
    case u'\a': surface_->Beep(); break;
    default: StoreUnit(unit, protect); break;
    }
  }
}

void Screen::StoreUnit(char16_t unit, bool protect) {
  const int column = cursorColumn;
  const int row = cursorRow;
  const bool inside = column >= 0 && column < columns && row >= 0 && row < rows;
  if (inside) {
    WriteCell(column, row, unit, protect);
    if (row >= graphicsRows) surface_->DrawCell(column, row);
  }
  if (column + 1 < columns) {
    SetCursor(column + 1, row);
  } else {
    // No pending wrap: writing the last column moves on to the next row at once.
    if (row >= 0 && row < kMaxScreenSize) StoreShared(rowContinues[row], std::uint8_t{1});
    NewLine();
  }
}

void Screen::NewLine() {
  int row = cursorRow + 1;
  const int regionEnd = regionTop + regionRows;
  if (row >= regionEnd) {
    ScrollUp();
    row = regionEnd - 1;
  }
  SetCursor(0, row);
}

void Screen::Tab() {
  const int column = cursorColumn;
  if (column + 8 >= columns) {
    NewLine();
  } else {
    SetCursor((column + 8) / 8 * 8, cursorRow);
  }
}

void Screen::BackspaceUnit() {
  const int column = cursorColumn;
  const int row = cursorRow;
  if (column == 0 && row <= 0) return;
  const int targetColumn = column == 0 ? columns - 1 : column - 1;
  const int targetRow = column == 0 ? row - 1 : row;
  SetCursor(targetColumn, targetRow);
  // An ordinary write of a blank, with all its effects, but the console's own
  // doing: it is not part of the transcript.
  PutUnits(u" ", false, false);
  SetCursor(targetColumn, targetRow);
}

void Screen::PrintRowEnd() {
  NewLine();
  surface_->Transcript(u'\n', false);
}

void Screen::PrintTab() {
  Tab();
  surface_->Transcript(u'\t', false);
}

void Screen::Locate(int column, int row) {
  const auto clamp = [](int value, int count) {
    if (value < 0) return 0;
    if (value >= count) return count - 1;
    return value;
  };
  SetCursor(clamp(column, columns), clamp(row, rows));
}

void Screen::Clear() {
  SetCursor(0, regionTop);
  ClearAll();
  surface_->InvalidateAll();
}

void Screen::SetRegion(int top, int regionRowCount) {
  regionTop = top;
  regionRows = regionRowCount;
  if (cursorRow < top) {
    SetCursor(0, top);
  } else if (cursorRow >= top + regionRowCount) {
    SetCursor(0, top + regionRowCount - 1);
  }
}

void Screen::SetSize(int columnCount, int rowCount) {
  StoreShared(columns, columnCount);
  StoreShared(rows, rowCount);
  SetRegion(0, rowCount);
  Clear();
}

void Screen::ScrollUp() {
  const int top = regionTop;
  const int bottom = regionTop + regionRows - 1;
  // The region's stored rows turn up by one; the one that held the top row
  // comes out at the bottom and is blanked. No cell moves.
  cellChar.TurnUp(top, bottom);
  cellForeground.TurnUp(top, bottom);
  cellBackground.TurnUp(top, bottom);
  cellProtected.TurnUp(top, bottom);
  for (int row = top; row < bottom; ++row) StoreShared(rowContinues[row], rowContinues[row + 1]);
  ClearRow(bottom);
  // The blink cell's pixels have just moved up with the region. Once above the
  // screen it names no cell, however often the region scrolls on.
  if (blinkRow >= 0) StoreShared(blinkRow, blinkRow - 1);
  surface_->ScrollRows(top, regionRows);
}

void Screen::SetForegroundColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  StoreShared(foreground, static_cast<Colour>(red) | static_cast<Colour>(green) << 8 | static_cast<Colour>(blue) << 16);
}

void Screen::SetBackgroundColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  StoreShared(background, static_cast<Colour>(red) | static_cast<Colour>(green) << 8 | static_cast<Colour>(blue) << 16);
}

} // namespace vz
