#include "console/line_editor.h"

namespace vz {

namespace {

inline constexpr int kMaxLineUnits = kLineCapacity - 1;

// Everything written while one key is handled belongs to the transcript as typed.
class TypingScope {
public:
  explicit TypingScope(Screen& screen) : screen_(screen), previous_(screen.Typing()) { screen_.SetTyping(true); }
  ~TypingScope() { screen_.SetTyping(previous_); }
  TypingScope(const TypingScope&) = delete;
  TypingScope& operator=(const TypingScope&) = delete;

private:
  Screen& screen_;
  bool previous_;
};

} // namespace

bool LineEditor::Key(char16_t ch, std::span<char16_t, kLineCapacity> line) {
  const TypingScope typing(screen_);
  switch (ch) {
  case u'\r': {
    const int lastRow = CollectLine(line);
    screen_.SetCursor(0, lastRow);
    screen_.PutText(u"\n");
    return true;
  }
  case u'\b': {
    const int rowBefore = screen_.GetRow();
    CursorKey(vk::kLeft);
    // Backing over a row start joins the row above to the row the cursor left.
    if (screen_.GetRow() != rowBefore) screen_.rowContinues[screen_.GetRow()] = 1;
    DeleteChar();
    return false;
  }
  case 11: screen_.SetCursor(0, 0); return false;
  case 12: screen_.Clear(); return false;
  default: InsertChar(ch); return false;
  }
}

void LineEditor::CursorKey(int virtualKey) {
  const int column = screen_.GetColumn();
  const int row = screen_.GetRow();
  const int lastColumn = screen_.columns - 1;
  const int lastRow = screen_.rows - 1;
  switch (virtualKey) {
  case vk::kLeft:
    if (column > 0) {
      screen_.SetCursor(column - 1, row);
    } else if (row > 0) {
      screen_.SetCursor(lastColumn, row - 1);
    }
    break;
  case vk::kUp: screen_.SetCursor(column, row > 0 ? row - 1 : 0); break;
  case vk::kRight:
    if (column < lastColumn) {
      screen_.SetCursor(column + 1, row);
    } else if (row < lastRow) {
      screen_.SetCursor(0, row + 1);
    }
    break;
  case vk::kDown: screen_.SetCursor(column, row < lastRow ? row + 1 : lastRow); break;
  case vk::kHome: screen_.SetCursor(0, LineFirstRow(row)); break;
  case vk::kEnd: GoToLineEnd(); break;
  case vk::kDelete: DeleteChar(); break;
  default: break;
  }
}

int LineEditor::LineFirstRow(int row) const {
  while (row > 0 && screen_.rowContinues[row - 1] != 0) --row;
  return row;
}

int LineEditor::LineLastRow(int row) const {
  while (row < screen_.rows - 1 && screen_.rowContinues[row] != 0) ++row;
  return row;
}

void LineEditor::GoToLineEnd() {
  const Screen& s = screen_;
  const int first = LineFirstRow(s.GetRow());
  const int last = LineLastRow(s.GetRow());
  for (int row = last; row >= first; --row) {
    for (int column = s.columns - 1; column >= 0; --column) {
      if (Screen::IsBlank(s.cellChar[Screen::CellIndex(column, row)])) continue;
      if (column + 1 < s.columns) {
        screen_.SetCursor(column + 1, row);
      } else if (row < last) {
        screen_.SetCursor(0, row + 1);
      } else {
        screen_.SetCursor(column, row); // the line is full: its last cell
      }
      return;
    }
  }
  screen_.SetCursor(0, first); // a blank line
}

bool LineEditor::MakeRoom(int& lastRow) {
  Screen& s = screen_;
  const int lastScreenRow = s.rows - 1;
  const int lastColumn = s.columns - 1;
  for (;;) {
    int last = s.GetRow();
    while (last < lastScreenRow && s.rowContinues[last] != 0) ++last;
    if (last == lastScreenRow && s.rowContinues[last] != 0) return false;

    const bool room = Screen::IsBlank(s.cellChar[Screen::CellIndex(lastColumn, last)]) &&
                      Screen::IsBlank(s.cellChar[Screen::CellIndex(lastColumn - 1, last)]);
    if (room) {
      lastRow = last;
      return true;
    }
    if (last < lastScreenRow) {
      // Take over the row below: whatever it held is lost.
      s.ClearRow(last + 1);
      s.rowContinues[last] = 1;
      lastRow = last + 1;
      return true;
    }
    // The line ends on the last screen row. Scrolling makes room only when that row
    // scrolls with the region and the cursor row does not scroll away; then the
    // cursor follows its line up and the test starts again.
    if (!CanScrollAt(last)) return false;
    s.ScrollUp();
    s.SetCursor(s.GetColumn(), s.GetRow() - 1);
  }
}

bool LineEditor::CanScrollAt(int row) const {
  return row == screen_.regionTop + screen_.regionRows - 1 && screen_.GetRow() > screen_.regionTop;
}

void LineEditor::InsertChar(char16_t ch) {
  Screen& s = screen_;
  int last = 0;
  if (!MakeRoom(last)) {
    s.PutText(u"\a");
    return;
  }
  const int column = s.GetColumn();
  const int row = s.GetRow();
  const int lastColumn = s.columns - 1;

  // Every row below the cursor row moves right by one and takes the last cell of
  // the row above; the last cell of the line's last row, blank, is dropped.
  for (int r = last; r > row; --r) {
    for (int c = lastColumn; c > 0; --c) s.CopyCell(c, r, c - 1, r);
    s.CopyCell(0, r, lastColumn, r - 1);
  }
  for (int c = lastColumn; c > column; --c) s.CopyCell(c, row, c - 1, row);

  s.WriteCell(column, row, ch, false);
  if (column == lastColumn) s.rowContinues[row] = 1;
  s.Surface().Transcript(ch, true);
  CursorKey(vk::kRight);

  const bool stuckInLastCell = column == lastColumn && row == s.rows - 1;
  if (stuckInLastCell && CanScrollAt(row)) {
    // The cursor cannot step past the last cell of the screen: the line goes on in
    // a freed row, as output would, so the next character follows this one.
    s.ScrollUp();
    s.SetCursor(0, row);
    s.Surface().InvalidateRows(row - 1, row);
    return;
  }
  // Otherwise a character stored in the last screen cell leaves that row marked
  // as continuing, and the next insertion is refused: the line is full.
  s.Surface().InvalidateRows(row, last);
}

void LineEditor::DeleteChar() {
  Screen& s = screen_;
  const int lastColumn = s.columns - 1;
  int column = s.GetColumn();
  int row = s.GetRow();
  for (;;) {
    for (int c = column; c < lastColumn; ++c) s.CopyCell(c, row, c + 1, row);
    s.BlankCellAt(lastColumn, row);
    if (s.rowContinues[row] == 0 || row == s.rows - 1) break;
    s.CopyCell(lastColumn, row, 0, row + 1);
    ++row;
    column = 0;
  }
  s.Surface().InvalidateRows(s.GetRow(), row);
}

int LineEditor::CollectLine(std::span<char16_t, kLineCapacity> line) {
  const Screen& s = screen_;
  int row = s.GetRow();
  while (row > 0 && s.rowContinues[row - 1] != 0) --row;
  int count = 0;
  for (;;) {
    const bool continues = s.rowContinues[row] != 0;
    int width = s.columns;
    // Trailing blanks are dropped from the line's last row only.
    if (!continues) {
      while (width > 0 && Screen::IsBlank(s.cellChar[Screen::CellIndex(width - 1, row)])) --width;
    }
    for (int c = 0; c < width; ++c) {
      const int index = Screen::CellIndex(c, row);
      if (s.cellProtected[index] != 0) continue;
      line[count++] = s.cellChar[index];
      if (count == kMaxLineUnits) {
        line[count] = 0;
        return row;
      }
    }
    if (!continues || row >= s.rows - 1) break;
    ++row;
  }
  line[count] = 0;
  return row;
}

} // namespace vz
