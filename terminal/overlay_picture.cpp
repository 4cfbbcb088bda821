/*
 * Paints the soft keys, prompt line, question, box and menu as cells in a CellGrid. Nothing is
 * kept between calls: each function works out its place from the grid's present size, so a resized
 * terminal only needs a redraw. Text is measured by TextColumns and written by PutWideText, and
 * the two must agree on widths or centring and wrapping go wrong. DrawMenu paints through DrawBox
 * and then draws over one row of the result, so it depends on that function's layout.
 */
#include "terminal/overlay_picture.h"

#include <algorithm>
#include <string>

namespace vz::terminal {

namespace {

int TextColumns(std::u16string_view text) {
  int columns = 0;
  // A unit that is not two columns wide counts as one, just as PutWideText moves on by one for it.
  for (const char16_t unit : text) columns += ColumnsOf(unit) == 2 ? 2 : 1;
  return columns;
}

void FillRow(CellGrid& grid, int y, int from, int to, Colour colour) {
  for (int x = from; x < to; ++x) grid.Put(x, y, TermCell{U' ', kKeyText, colour});
}

// A button: a light gray span with its caption in the middle.
void DrawKey(CellGrid& grid, int y, int from, int to, std::u16string_view caption) {
  FillRow(grid, y, from, to, kKeyColour);
  const int width = TextColumns(caption);
  // A span of 41 to 79 with an 8-column caption starts it at 41 + (38 - 8) / 2 = 56. A caption
  // wider than its span starts at `from`.
  PutWideText(grid, from + std::max(0, (to - from - width) / 2), y, caption, kKeyText, kKeyColour);
}

} // namespace

int EntryForLetter(char16_t letter, int selected, bool& only) {
  if (letter >= u'A' && letter <= u'Z') letter = static_cast<char16_t>(letter + 32);
  const int count = static_cast<int>(kMenuEntries.size());
  int found = -1;
  int matches = 0;
  // Steps run from 1 to count, so the selected entry is tested last and is found again only when
  // no other has the letter. With Save (3) selected, 's' gives Save As (4), and from there it
  // wraps round to 3. The loop goes on after a find because `only` needs the full number of
  // matches.
  for (int step = 1; step <= count; ++step) {
    // `selected` may be -1 (the search then starts at entry 0) but not less, as a negative
    // remainder would become a huge index.
    const int index = (selected + step) % count;
    if (kMenuEntries[static_cast<std::size_t>(index)].letter != letter) continue;
    ++matches;
    if (found < 0) found = index;
  }
  only = matches == 1;
  return found;
}

int PutWideText(CellGrid& grid, int x, int y, std::u16string_view text, Colour fg, Colour bg) {
  for (const char16_t unit : text) {
    // Half of a surrogate pair can't fill a cell alone, so a character stored as a pair shows as
    // two question marks.
    const char32_t ch = unit >= 0xD800 && unit <= 0xDFFF ? U'?' : unit;
    if (ColumnsOf(ch) == 2) {
      // A wide character whose second half would fall beyond the right edge ends the text, and the
      // returned column is then the one it would have started in.
      if (x + 1 >= grid.Width()) break;
      grid.Put(x, y, TermCell{ch, fg, bg});
      grid.Put(x + 1, y, TermCell{kWideTail, fg, bg});
      x += 2;
    } else {
      grid.Put(x++, y, TermCell{ch, fg, bg});
    }
  }
  return x;
}

void DrawSoftKeys(CellGrid& grid) {
  const int y = grid.Height() - 1;
  const int width = grid.Width();
  FillRow(grid, y, 0, width, kBarColour);
  // At width 80 the keys cover columns 1 to 38 and 41 to 78, and the bar's colour shows at 0, 39,
  // 40 and 79.
  const int middle = width / 2;
  DrawKey(grid, y, 1, middle - 1, u"BREAK ^C");
  DrawKey(grid, y, middle + 1, width - 1, u"MENU F10");
}

void DrawBottomLine(CellGrid& grid, std::u16string_view label, std::u16string_view text, std::size_t cursor) {
  const int y = grid.Height() - 1;
  FillRow(grid, y, 0, grid.Width(), kKeyColour);
  int x = PutWideText(grid, 0, y, label, kKeyText, kKeyColour);
  // A text longer than the row shows its end, where the cursor usually is.
  const int room = grid.Width() - x - 1;
  std::size_t first = 0;
  while (first < text.size() && TextColumns(text.substr(first)) > room &&
         (cursor == std::u16string_view::npos || first < cursor)) {
    ++first;
  }
  // Runs one step past the last unit so that a cursor at the end of the text gets an inverted
  // blank. An npos cursor matches no step.
  for (std::size_t i = first; i <= text.size(); ++i) {
    const bool atCursor = i == cursor;
    const Colour fg = atCursor ? kKeyColour : kKeyText;
    const Colour bg = atCursor ? kKeyText : kKeyColour;
    if (i == text.size()) {
      if (atCursor) grid.Put(x, y, TermCell{U' ', fg, bg});
      break;
    }
    x = PutWideText(grid, x, y, text.substr(i, 1), fg, bg);
    if (x >= grid.Width()) break;
  }
}

std::vector<std::u16string> WrapText(std::u16string_view text, int width) {
  std::vector<std::u16string> lines;
  width = std::max(width, 2); // room for one wide character
  while (!text.empty()) {
    // The most units that fit the width.
    std::size_t fit = 0;
    for (int columns = 0; fit < text.size(); ++fit) {
      columns += TextColumns(text.substr(fit, 1));
      if (columns > width) break;
    }
    if (fit == text.size()) {
      lines.emplace_back(text);
      break;
    }
    // The search starts at `fit` itself, so a blank just past the width still ends a full line:
    // "Save the file?" at width 8 gives "Save the" and "file?".
    std::size_t cut = text.rfind(u' ', fit);
    // With no blank, or only one at the very front, the line is cut at the width. At least one
    // unit is taken, so the loop moves on.
    if (cut == std::u16string_view::npos || cut == 0) cut = std::max<std::size_t>(fit, 1);
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  }
  return lines;
}

void DrawQuestion(CellGrid& grid, std::u16string_view question, std::u16string_view keys) {
  const int width = grid.Width();
  std::vector<std::u16string> lines = WrapText(question, width);
  if (lines.empty()) lines.emplace_back();
  // The keys join the last line where they fit beside it, else have a line of their own.
  if (TextColumns(lines.back()) + 1 + TextColumns(keys) <= width) {
    if (!lines.back().empty()) lines.back() += u' ';
    lines.back() += keys;
  } else {
    lines.emplace_back(keys);
  }
  // Rising from the bottom row, as many as the terminal holds (the keys' line first).
  const int count = std::min(static_cast<int>(lines.size()), grid.Height());
  const int first = static_cast<int>(lines.size()) - count;
  for (int i = 0; i < count; ++i) {
    const int y = grid.Height() - count + i;
    FillRow(grid, y, 0, width, kKeyColour);
    PutWideText(grid, 0, y, lines[static_cast<std::size_t>(first + i)], kKeyText, kKeyColour);
  }
}

void DrawBox(CellGrid& grid, std::span<const std::u16string_view> lines) {
  int width = 0;
  for (const auto line : lines) width = std::max(width, TextColumns(line));
  // An edge and a blank on either side, which is why text starts at left + 2.
  width += 4;
  // The caption shares the top edge, so a blank row is left between the last line and the bottom
  // edge.
  const int height = static_cast<int>(lines.size()) + 2;
  const int left = std::max(0, (grid.Width() - width) / 2);
  // The bottom row is left out of the centring: 10 box rows on a 25-row grid start at row 7.
  const int top = std::max(0, (grid.Height() - 1 - height) / 2);
  for (int y = top; y < top + height; ++y) FillRow(grid, y, left, left + width, kKeyColour);
  for (int x = left; x < left + width; ++x) {
    grid.Put(x, top, TermCell{U'-', kKeyText, kKeyColour});
    grid.Put(x, top + height - 1, TermCell{U'-', kKeyText, kKeyColour});
  }
  // Comes after the dashes because the corners replace their ends.
  for (int y = top; y < top + height; ++y) {
    grid.Put(left, y, TermCell{y == top || y == top + height - 1 ? U'+' : U'|', kKeyText, kKeyColour});
    grid.Put(left + width - 1, y, TermCell{y == top || y == top + height - 1 ? U'+' : U'|', kKeyText, kKeyColour});
  }
  if (lines.empty()) return;
  // The caption stands in the top edge.
  PutWideText(grid, left + 2, top, lines[0], kKeyText, kKeyColour);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    PutWideText(grid, left + 2, top + static_cast<int>(i), lines[i], kKeyText, kKeyColour);
  }
}

void DrawMenu(CellGrid& grid, int selected) {
  std::array<std::u16string, kMenuEntries.size() + 1> texts;
  texts[0] = u" MENU ";
  for (std::size_t i = 0; i < kMenuEntries.size(); ++i) texts[i + 1] = std::u16string(kMenuEntries[i].label);
  std::array<std::u16string_view, kMenuEntries.size() + 1> lines;
  for (std::size_t i = 0; i < texts.size(); ++i) lines[i] = texts[i];
  DrawBox(grid, lines);
  // The chosen entry inverted across the box's inside.
  int width = 0;
  for (const auto line : lines) width = std::max(width, TextColumns(line));
  // This geometry repeats DrawBox's sums and must change with them, or the highlight leaves its
  // entry.
  width += 4;
  const int height = static_cast<int>(lines.size()) + 2;
  const int left = std::max(0, (grid.Width() - width) / 2);
  const int top = std::max(0, (grid.Height() - 1 - height) / 2);
  // Entry 0 is just below the caption's row, so entry 3 is at top + 4 and its text is lines[4].
  const int y = top + 1 + selected;
  FillRow(grid, y, left + 1, left + width - 1, kSelectedColour);
  PutWideText(grid, left + 2, y, lines[static_cast<std::size_t>(selected) + 1], kSelectedText, kSelectedColour);
}

} // namespace vz::terminal
