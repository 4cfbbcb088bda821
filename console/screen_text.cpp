/*
 * Walks the selected rows of the shared cells, building each row's part by itself so that trimming
 * a line's end cannot eat into text gathered from earlier rows.
 */
#include "console/screen_text.h"

#include <algorithm>

namespace vz {

std::u16string SelectedText(const Screen& screen, int first, int last) {
  if (last < first || first < 0) return {};
  const int columns = Screen::LoadShared(screen.columns);
  const int rows = Screen::LoadShared(screen.rows);
  std::u16string text;
  const int firstRow = first / kMaxScreenSize;
  const int lastRow = std::min(last / kMaxScreenSize, rows - 1);
  for (int row = firstRow; row <= lastRow; ++row) {
    const int from = row == firstRow ? first % kMaxScreenSize : 0;
    const int to = row == lastRow ? std::min(last % kMaxScreenSize, columns - 1) : columns - 1;
    std::u16string part;
    for (int column = from; column <= to; ++column) {
      const char16_t unit = Screen::LoadShared(screen.cellChar[Screen::CellIndex(column, row)]);
      part += unit == 0 ? u' ' : unit;
    }
    // A row joins the next if the selection takes in its last column. With 80 columns, a last row
    // cut at column 10 is trimmed like a line end even where its logical line goes on.
    const bool continues = Screen::LoadShared(screen.rowContinues[row]) != 0 && to == columns - 1;
    if (!continues) {
      while (!part.empty() && (part.back() == u' ' || part.back() == u'\u3000')) part.pop_back();
      if (row < lastRow) part += u'\n';
    }
    text += part;
  }
  return text;
}

} // namespace vz
