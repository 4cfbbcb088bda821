// The screen line editor: while the interpreter waits for a line, typed
// characters are inserted into the logical line under the cursor, cursor keys move
// anywhere on the screen, and Enter gathers the whole logical line (prompt cells
// left out, at most 255 units) as the answer. The editor keeps no text of its own;
// the line exists only in the screen's cells.
#pragma once

#include <array>
#include <span>

#include "console/screen.h"
#include "console/virtual_keys.h"
#include "platform/limits.h"

namespace vz {

// A gathered line: a source line, at most 255 units and a terminating 0.
inline constexpr int kLineCapacity = kSourceLineSize;

class LineEditor {
public:
  explicit LineEditor(Screen& screen) : screen_(screen) {}

  // One typed character. Returns true when it was Enter: the line is then in
  // `line` (terminated) and the cursor stands at column 0 of the row below it.
  bool Key(char16_t ch, std::span<char16_t, kLineCapacity> line);
  // One key press: the cursor keys 37..40 move the cursor; Home (36) goes to the
  // first cell of the logical line under the cursor, End (35) to the cell after
  // its last character that is not blank (its last cell when that is full),
  // Delete (46) removes the character under the cursor. Other codes are ignored.
  void CursorKey(int virtualKey);

  void InsertChar(char16_t ch);
  void DeleteChar();
  // Gathers the logical line under the cursor into `line`; returns the row at
  // which gathering ended.
  int CollectLine(std::span<char16_t, kLineCapacity> line);

private:
  // Finds or makes room for one more character in the line under the cursor
  // (taking over the row below, or scrolling the region). On success lastRow is
  // the line's last row; false when the line cannot grow.
  bool MakeRoom(int& lastRow);
  // The region may scroll for the line whose last row is `row`.
  bool CanScrollAt(int row) const;
  // The first and last rows of the logical line through `row`.
  int LineFirstRow(int row) const;
  int LineLastRow(int row) const;
  void GoToLineEnd();

  Screen& screen_;
};

} // namespace vz
