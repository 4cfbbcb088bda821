#include "console/screen.h"

#include <algorithm>
#include <cstring>

namespace vz {

void Screen::SetCursor(int column, int row) {
  StoreShared(cursorColumn, static_cast<std::int16_t>(column));
  StoreShared(cursorRow, static_cast<std::int16_t>(row));
  if (paints_) surface_->PlaceComposition();
}

// The four arrays share the row map, so one stored row serves them all.

void Screen::BlankCell(int column, int row) {
  const std::size_t stored = rowMap.Stored(static_cast<std::size_t>(row));
  NoteStored(stored, column, 1, ColourPair(foreground, background), false);
  StoreShared(cellChar.AtStored(stored, column), u' ');
  StoreShared(cellForeground.AtStored(stored, column), foreground);
  StoreShared(cellBackground.AtStored(stored, column), background);
  StoreShared(cellProtected.AtStored(stored, column), std::uint32_t{0});
}

void Screen::CopyCell(int toColumn, int toRow, int fromColumn, int fromRow) {
  const std::size_t to = rowMap.Stored(static_cast<std::size_t>(toRow));
  const std::size_t from = rowMap.Stored(static_cast<std::size_t>(fromRow));
  rowColours_[to].width = std::min(rowColours_[to].width, toColumn); // the colours it takes are any
  StoreShared(cellChar.AtStored(to, toColumn), cellChar.AtStored(from, fromColumn));
  StoreShared(cellForeground.AtStored(to, toColumn), cellForeground.AtStored(from, fromColumn));
  StoreShared(cellBackground.AtStored(to, toColumn), cellBackground.AtStored(from, fromColumn));
  StoreShared(cellProtected.AtStored(to, toColumn), cellProtected.AtStored(from, fromColumn));
}

void Screen::WriteCell(int column, int row, char16_t ch, bool protect) {
  const std::size_t stored = rowMap.Stored(static_cast<std::size_t>(row));
  NoteStored(stored, column, 1, ColourPair(foreground, background), protect);
  StoreShared(cellChar.AtStored(stored, column), ch);
  StoreShared(cellForeground.AtStored(stored, column), foreground);
  StoreShared(cellBackground.AtStored(stored, column), background);
  StoreShared(cellProtected.AtStored(stored, column), std::uint32_t{protect ? 1u : 0u});
}

void Screen::ClearRow(int row) {
  if (row < 0 || row >= kMaxScreenSize) return;
  if (paints_) {
    BlankRow<Stores::kShared>(row);
  } else {
    BlankRow<Stores::kPlain>(row);
  }
}

template <Screen::Stores S>
inline void Screen::BlankRow(int row) {
  const Colour fg = foreground;
  const Colour bg = background;
  // The cells of the width; those beyond it are never shown, and a new size
  // blanks them.
  const int count = columns;
  const std::size_t stored = rowMap.Stored(static_cast<std::size_t>(row));
  RowColours& known = rowColours_[stored];
  const std::uint64_t colours = ColourPair(fg, bg);
  const bool held = known.colours == colours && known.width >= count;
  if (!held) known = {colours, count};
  if constexpr (S == Stores::kPlain) {
    if (held) {
      wide::FillChars<kMaxScreenSize>(cellChar.StoredCells(stored), static_cast<std::size_t>(count), u' ');
    } else {
      wide::FillCells<kMaxScreenSize>(PlainCellsOfRow(row, 0), static_cast<std::size_t>(count), u' ',
                                      wide::CellValues(fg, bg, 0));
    }
  } else {
    const auto [chars, fore, back, prompt] = CellsOfRow(row, 0);
    for (int column = 0; column < count; ++column) {
      Store<S>(chars[column], u' ');
      Store<S>(fore[column], fg);
      Store<S>(back[column], bg);
      Store<S>(prompt[column], std::uint32_t{0});
    }
  }
  Store<S>(rowContinues.AtStored(stored), std::uint8_t{0});
}

void Screen::ClearAll() {
  for (int row = 0; row < rows; ++row) ClearRow(row);
}

inline bool Screen::StoreNarrowText(std::u16string_view text, bool protect) {
  return paints_ ? StoreNarrowRun<Stores::kShared>(text, protect) : StoreNarrowRun<Stores::kPlain>(text, protect);
}

inline bool Screen::PutNarrowText(std::u16string_view text, bool protect) {
  if (!StoreNarrowText(text, protect)) return false;
  const int column = cursorColumn;
  ShowStored(cursorRow, column, static_cast<int>(text.size()));
  SetCursor(column + static_cast<int>(text.size()), cursorRow);
  surface_->TranscriptNarrowRun(text, typing_);
  return true;
}

void Screen::PutString(std::u16string_view text, bool protect) {
  if (paints_) surface_->BeginOutput();
  if (!PutNarrowText(text, protect)) PutUnitsInRuns(text, protect, true);
  if (paints_) surface_->EndOutput();
}

void Screen::PrintLine(std::u16string_view line) {
  if (quiet_ && PrintHeldLine(line)) return;
  PrintAnyLine(line);
}

inline bool Screen::PrintHeldLine(std::u16string_view line) {
  const std::size_t size = line.size() - 1;
  const int column = cursorColumn;
  const int row = cursorRow;
  if (size < 8 || column < 0 || static_cast<unsigned>(row) >= static_cast<unsigned>(rows) ||
      static_cast<std::ptrdiff_t>(size) >= columns - column)
    return false;
  const std::size_t stored = rowMap.Stored(static_cast<std::size_t>(row));
  const RowColours& known = rowColours_[stored];
  if (known.colours != ColourPair(foreground, background) || column + static_cast<int>(size) > known.width)
    return false;
  if (!wide::StorePlainChars(cellChar.StoredCells(stored) + column, line.data(), size)) return false;
  int next = row + 1;
  const int regionEnd = regionTop + regionRows;
  if (next >= regionEnd) {
    ScrollRegionUp<Stores::kPlain>();
    next = regionEnd - 1;
  }
  cursorColumn = 0;
  cursorRow = static_cast<std::int16_t>(next);
  surface_->TranscriptNarrowRun(line, false);
  return true;
}

void Screen::PrintAnyLine(std::u16string_view line) {
  const std::u16string_view text = line.substr(0, line.size() - 1);
  if (paints_) surface_->BeginOutput();
  if (typing_) {
    // The text's transcript is typed and the row end's is not: two calls.
    if (!PutNarrowText(text, false)) PutUnitsInRuns(text, false, true);
    PrintRowEnd();
  } else if (StoreNarrowText(text, false)) {
    // The cursor goes from the text's end straight on to the next row, and
    // the text's transcript takes the row end with it.
    ShowStored(cursorRow, cursorColumn, static_cast<int>(text.size()));
    NewLine();
    surface_->TranscriptNarrowRun(line, false);
  } else {
    PutUnitsInRuns(text, false, true);
    PrintRowEnd();
  }
  if (paints_) surface_->EndOutput();
}

void Screen::ActOn(char16_t unit, bool protect, bool transcript) {
  if (unit == u'\r') return;
  if (transcript) surface_->Transcript(unit, typing_);
  switch (unit) {
  case u'\n': NewLine(); break;
  case u'\t': Tab(); break;
  case u'\b': BackspaceUnit(); break;
  case u'\a': surface_->Beep(); break;
  default: StoreUnit(unit, protect); break;
  }
}

void Screen::PutUnitsInRuns(std::u16string_view text, bool protect, bool transcript) {
  if (paints_) {
    WriteRuns<Stores::kShared>(text, protect, transcript);
  } else {
    WriteRuns<Stores::kPlain>(text, protect, transcript);
  }
}

template <Screen::Stores S>
void Screen::WriteRuns(std::u16string_view text, bool protect, bool transcript) {
  const char16_t* next = text.data();
  const char16_t* const end = next + text.size();
  while (next != end) {
    if (!IsStoredUnit(*next)) {
      if (*next == 0) return;
      ActOn(*next++, protect, transcript);
      continue;
    }
    // A run of stored units, written a row at a time straight into the cells;
    // its transcript follows once the run ends.
    const char16_t* const runStart = next;
    bool narrow = true; // every unit of the run is its own byte of UTF-8
    do {
      const int column = cursorColumn;
      const int row = cursorRow;
      const int width = columns;
      if (column < 0 || column >= width || row < 0 || row >= rows) {
        narrow = narrow && *next < 0x80;
        StoreUnit(*next++, protect);
        continue;
      }
      // The run's share of this row: at least its first unit, a stored one.
      const std::ptrdiff_t room = std::min<std::ptrdiff_t>(width - column, end - next);
      std::ptrdiff_t count = 0;
      while (count < room) {
        const char16_t unit = next[count];
        if (unit < 14 || unit >= 0x80) {
          if (!IsStoredUnit(unit)) break;
          narrow = narrow && unit < 0x80;
        }
        ++count;
      }
      StoreRun<S>(next, count, protect);
      ShowStored(row, column, static_cast<int>(count));
      next += count;
      const int after = column + static_cast<int>(count);
      if (after < width) {
        SetCursor(after, row);
      } else {
        // No pending wrap: writing the last column moves on to the next row at once.
        Store<S>(rowContinues[row], std::uint8_t{1});
        NewLine();
      }
    } while (next != end && IsStoredUnit(*next));
    if (transcript) {
      const std::u16string_view run(runStart, static_cast<std::size_t>(next - runStart));
      if (narrow) {
        surface_->TranscriptNarrowRun(run, typing_);
      } else {
        surface_->TranscriptRun(run, typing_);
      }
    }
  }
}

template <Screen::Stores S>
inline bool Screen::StoreNarrowRun(std::u16string_view text, bool protect) {
  const int column = cursorColumn;
  const int row = cursorRow;
  if (column < 0 || row < 0 || row >= rows || std::ssize(text) >= columns - column) return false;
  const Colour fg = foreground;
  const Colour bg = background;
  const std::uint32_t mark = protect ? 1u : 0u;
  const std::size_t stored = rowMap.Stored(static_cast<std::size_t>(row));
  const bool held = NoteStored(stored, column, static_cast<int>(text.size()), ColourPair(fg, bg), protect);
  if constexpr (S == Stores::kPlain) {
    if (text.size() < 8) return StoreShortPlainText(text, protect, held);
    if (held) return wide::StorePlainChars(cellChar.StoredCells(stored) + column, text.data(), text.size());
    return wide::StorePlainText(PlainCellsOfRow(row, column), text.data(), text.size(), wide::CellValues(fg, bg, mark));
  } else {
    const auto [chars, fore, back, prompt] = CellsOfRow(row, column);
    // One pass that checks each unit as it stores it: a unit outside 14..0x7F
    // ends it, leaving the cells before it as the general path stores them too.
    for (std::size_t k = 0; k < text.size(); ++k) {
      const char16_t unit = text[k];
      if (unit < 14 || unit >= 0x80) return false;
      Store<S>(chars[k], unit);
      Store<S>(fore[k], fg);
      Store<S>(back[k], bg);
      Store<S>(prompt[k], mark);
    }
    return true;
  }
}

bool Screen::StoreShortPlainText(std::u16string_view text, bool protect, bool charsOnly) {
  return wide::StoreShortPlainText(PlainCellsOfRow(cursorRow, cursorColumn), text.data(), text.size(), foreground,
                                   background, protect ? 1u : 0u, charsOnly);
}

template <Screen::Stores S>
void Screen::StoreRun(const char16_t* units, std::ptrdiff_t count, bool protect) {
  const auto [chars, fore, back, prompt] = CellsOfRow(cursorRow, cursorColumn);
  const Colour fg = foreground;
  const Colour bg = background;
  NoteStored(rowMap.Stored(static_cast<std::size_t>(cursorRow)), cursorColumn, static_cast<int>(count),
             ColourPair(fg, bg), protect);
  const std::uint32_t mark = protect ? 1u : 0u;
  for (std::ptrdiff_t k = 0; k < count; ++k) {
    Store<S>(chars[k], units[k]);
    Store<S>(fore[k], fg);
    Store<S>(back[k], bg);
    Store<S>(prompt[k], mark);
  }
}

void Screen::StoreUnit(char16_t unit, bool protect) {
  const int column = cursorColumn;
  const int row = cursorRow;
  const bool inside = column >= 0 && column < columns && row >= 0 && row < rows;
  if (inside) {
    WriteCell(column, row, unit, protect);
    ShowStored(row, column, 1);
  }
  if (column + 1 < columns) {
    SetCursor(column + 1, row);
  } else {
    // No pending wrap: writing the last column moves on to the next row at once.
    if (row >= 0 && row < kMaxScreenSize) StoreShared(rowContinues[row], std::uint8_t{1});
    NewLine();
  }
}

template <Screen::Stores S>
inline void Screen::NewLineIn() {
  int row = cursorRow + 1;
  const int regionEnd = regionTop + regionRows;
  if (row >= regionEnd) {
    ScrollRegionUp<S>();
    row = regionEnd - 1;
  }
  SetCursor(0, row);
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
  PutUnitsInRuns(u" ", false, false);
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
  if (paints_) {
    ScrollRegionUp<Stores::kShared>();
  } else {
    ScrollRegionUp<Stores::kPlain>();
  }
}

template <Screen::Stores S>
inline void Screen::ScrollRegionUp() {
  const int top = regionTop;
  const int bottom = regionTop + regionRows - 1;
  // The region's stored rows turn up by one; the one that held the top row
  // comes out at the bottom and is blanked. No cell moves.
  // The continuation marks move with their rows' storage; the bottom one is
  // cleared with its row.
  if constexpr (S == Stores::kShared) {
    rowMap.SetRows(rowMap.TurnedUp(top, bottom), top, bottom);
  } else {
    wide::TurnUp(top, bottom, rowMap.PlainEntries());
  }
  BlankRow<S>(bottom);
  // The blink cell's pixels have just moved up with the region. Once above the
  // screen it names no cell, however often the region scrolls on.
  if (blinkRow >= 0) Store<S>(blinkRow, blinkRow - 1);
  if constexpr (S == Stores::kShared) surface_->ScrollRows(top, regionRows);
}

void Screen::SetForegroundColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  StoreShared(foreground, static_cast<Colour>(red) | static_cast<Colour>(green) << 8 | static_cast<Colour>(blue) << 16);
}

void Screen::SetBackgroundColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  StoreShared(background, static_cast<Colour>(red) | static_cast<Colour>(green) << 8 | static_cast<Colour>(blue) << 16);
}

} // namespace vz
