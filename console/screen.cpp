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
  // The four arrays turn their maps alike, so one stored row serves them all.
  const int stored = cellChar.StoredRow(row);
  char16_t* const chars = &cellChar.AtStored(stored, 0);
  Colour* const fore = &cellForeground.AtStored(stored, 0);
  Colour* const back = &cellBackground.AtStored(stored, 0);
  std::uint32_t* const prompt = &cellProtected.AtStored(stored, 0);
  const Colour fg = foreground;
  const Colour bg = background;
  const int count = columns;
#pragma GCC unroll 4
  for (int column = 0; column < count; ++column) {
    StoreShared(chars[column], u' ');
    StoreShared(fore[column], fg);
    StoreShared(back[column], bg);
    StoreShared(prompt[column], std::uint32_t{0});
  }
  StoreShared(rowContinues[row], std::uint8_t{0});
}

void Screen::ClearAll() {
  for (int row = 0; row < rows; ++row) ClearRow(row);
}

void Screen::PutString(std::u16string_view text, bool protect) {
  surface_->BeginOutput();
  PutUnits(text, protect, true, !surface_->DrawsEachCell());
  surface_->EndOutput();
}

void Screen::PutUnits(std::u16string_view text, bool protect, bool transcript, bool runs) {
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size;) {
    const char16_t unit = text[i];
    if (runs && IsStoredUnit(unit)) {
      std::size_t end = i + 1;
      while (end < size && IsStoredUnit(text[end])) ++end;
      StoreRun(text.substr(i, end - i), protect, transcript);
      i = end;
      continue;
    }
    ++i;
    if (unit == 0) break;
    if (unit == u'\r') continue;
    if (transcript) surface_->Transcript(unit, typing_);
    switch (unit) {
    case u'\n': NewLine(); break;
    case u'\t': Tab(); break;
    case u'\b': BackspaceUnit(runs); break;
    case u'\a': surface_->Beep(); break;
    default: StoreUnit(unit, protect); break;
    }
  }
}

void Screen::StoreRun(std::u16string_view units, bool protect, bool transcript) {
  if (transcript) surface_->TranscriptRun(units, typing_);
  while (!units.empty()) {
    const int column = cursorColumn;
    const int row = cursorRow;
    if (column < 0 || column >= columns || row < 0 || row >= rows) {
      StoreUnit(units.front(), protect);
      units.remove_prefix(1);
      continue;
    }
    const std::size_t count = std::min(units.size(), static_cast<std::size_t>(columns - column));
    WriteRow(column, row, units.substr(0, count), protect);
    units.remove_prefix(count);
    const int next = column + static_cast<int>(count);
    if (next < columns) {
      SetCursor(next, row);
    } else {
      StoreShared(rowContinues[row], std::uint8_t{1});
      NewLine();
    }
  }
}

void Screen::WriteRow(int column, int row, std::u16string_view units, bool protect) {
  const int stored = cellChar.StoredRow(row);
  char16_t* const chars = &cellChar.AtStored(stored, column);
  Colour* const fore = &cellForeground.AtStored(stored, column);
  Colour* const back = &cellBackground.AtStored(stored, column);
  std::uint32_t* const prompt = &cellProtected.AtStored(stored, column);
  const Colour fg = foreground;
  const Colour bg = background;
  const std::uint32_t mark = protect ? 1u : 0u;
  const char16_t* const from = units.data();
  const std::size_t count = units.size();
#pragma GCC unroll 4
  for (std::size_t k = 0; k < count; ++k) {
    StoreShared(chars[k], from[k]);
    StoreShared(fore[k], fg);
    StoreShared(back[k], bg);
    StoreShared(prompt[k], mark);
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

void Screen::BackspaceUnit(bool runs) {
  const int column = cursorColumn;
  const int row = cursorRow;
  if (column == 0 && row <= 0) return;
  const int targetColumn = column == 0 ? columns - 1 : column - 1;
  const int targetRow = column == 0 ? row - 1 : row;
  SetCursor(targetColumn, targetRow);
  // An ordinary write of a blank, with all its effects, but the console's own
  // doing: it is not part of the transcript.
  PutUnits(u" ", false, false, runs);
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
  const auto map = CellArray<char16_t>::TurnedUp(cellChar.Map(), top, bottom);
  cellChar.SetMapRows(map, top, bottom);
  cellForeground.SetMapRows(map, top, bottom);
  cellBackground.SetMapRows(map, top, bottom);
  cellProtected.SetMapRows(map, top, bottom);
#pragma GCC unroll 4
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
