/*
 * Drives the line editor on a 20 by 20 screen and checks what each key leaves in the cells, in the
 * row continuation marks and in the calls recorded by the surface. A logical line is a run of
 * screen rows: a nonzero rowContinues[r] says that the line goes on in row r + 1. Typing and
 * deleting shift characters across those rows, and Enter gathers them back into the text buffer.
 * The editor keeps its text on the screen, so tests prepare cells, marks, region and cursor
 * directly before sending a key.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/support/fakes.h"

namespace vz {
namespace {

using testing::FillRow;
using testing::RecordingSurface;
using testing::RowsCall;
using testing::RowText;

// Exactly one screen row, 20 different letters, so a test can tell which cell was pushed out: an
// insertion at column 0 always drops the T.
const std::u16string kFullRow = u"ABCDEFGHIJKLMNOPQRST";

// Members are declared in dependency order: the screen is built on the surface and the editor on
// the screen.
class LineEditorTest : public ::testing::Test {
protected:
  LineEditorTest() {
    screen.SetSize(20, 20);
    // Discards what the setup recorded, since tests compare the complete lists of surface calls.
    surface.Reset();
  }

  // Types each unit as a character; returns the number of Enter completions.
  int Type(std::u16string_view text) {
    int completed = 0;
    // Key returns true when the character completed the line, so ordinary text adds nothing to the
    // count.
    for (const char16_t ch : text) completed += editor.Key(ch, line) ? 1 : 0;
    return completed;
  }
  std::u16string Enter() {
    EXPECT_TRUE(editor.Key(u'\r', line));
    // Building the string from the bare pointer stops at the first zero unit, so this relies on
    // the editor ending the gathered text with one.
    return std::u16string(line.data());
  }
  // Rows first..last hold kFullRow and form one logical line.
  void FullLine(int first, int last) {
    for (int r = first; r <= last; ++r) {
      FillRow(screen, r, kFullRow);
      // The last row gets 0, which ends the logical line there; a 1 would make the following row
      // part of it.
      screen.rowContinues[r] = r < last ? 1 : 0;
    }
  }
  void ExpectCursor(int column, int row) {
    EXPECT_EQ(screen.GetColumn(), column);
    EXPECT_EQ(screen.GetRow(), row);
  }

  RecordingSurface surface;
  Screen screen{surface};
  LineEditor editor{screen};
  std::array<char16_t, kLineCapacity> line{};
};

// Each key repaints just its own row, and the typing state is off again once the key has been
// handled.
TEST_F(LineEditorTest, TypingIntoAnEmptyRow) {
  screen.SetCursor(0, 6);
  Type(u"abc");
  EXPECT_EQ(RowText(screen, 6), u"abc");
  ExpectCursor(3, 6);
  EXPECT_EQ(surface.invalidated, (std::vector<RowsCall>{{6, 6}, {6, 6}, {6, 6}}));
  EXPECT_EQ(surface.typedText, u"abc");
  EXPECT_TRUE(surface.drawn.empty());
  EXPECT_FALSE(screen.Typing());
}

// Column 6 holds the 1, so the 2 goes in front of it and the cursor stays on the 1, now in column
// 7.
TEST_F(LineEditorTest, TypingInsertsBeforeTheCursorCell) {
  FillRow(screen, 2, u"PRINT 1");
  screen.SetCursor(6, 2);
  Type(u"2");
  EXPECT_EQ(RowText(screen, 2), u"PRINT 21");
  ExpectCursor(7, 2);
}

// The insertion splits the prompt: its blank moves from column 1 to column 2 and takes its
// attributes along, while the new cell gets the current ones. Colours are packed with red in the
// low byte, so (255, 0, 0) is stored as 0x0000FF.
TEST_F(LineEditorTest, InsertedCellTakesTheCurrentColoursAndIsUnprotected) {
  screen.SetCursor(0, 0);
  screen.PutPrompt(u"? ");
  screen.SetForegroundColour(255, 0, 0);
  screen.SetCursor(1, 0);
  Type(u"x");
  const int x = Screen::CellIndex(1, 0), moved = Screen::CellIndex(2, 0);
  EXPECT_EQ(screen.cellForeground[x], 0x0000FFu);
  EXPECT_EQ(screen.cellProtected[x], 0u);
  // The prompt blank moved right with its protection and colours.
  EXPECT_EQ(screen.cellProtected[moved], 1u);
  EXPECT_EQ(screen.cellForeground[moved], kBlack);
}

// The T pushed out of row 3 needs a row, and row 4 belongs to no continued line, so its old text
// is replaced rather than shifted. Both rows are repainted in one call.
TEST_F(LineEditorTest, AFullLastRowTakesOverTheRowBelow) {
  FillRow(screen, 3, kFullRow);
  FillRow(screen, 4, u"lost");
  screen.SetCursor(0, 3);
  Type(u"x");
  EXPECT_EQ(RowText(screen, 3), u"xABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(RowText(screen, 4), u"T");
  EXPECT_EQ(screen.rowContinues[3], 1);
  EXPECT_EQ(screen.rowContinues[4], 0);
  ExpectCursor(1, 3);
  EXPECT_EQ(surface.invalidated, (std::vector<RowsCall>{{3, 4}}));
}

// Nineteen letters plus the x fill the row exactly. No character overflows, yet the line already
// claims the row below and blanks it.
TEST_F(LineEditorTest, ACharacterInTheCellBeforeTheLastAlsoGrowsTheLine) {
  FillRow(screen, 3, kFullRow.substr(0, 19));
  FillRow(screen, 4, u"lost");
  screen.SetCursor(0, 3);
  Type(u"x");
  EXPECT_EQ(RowText(screen, 4), u"");
  EXPECT_EQ(screen.rowContinues[3], 1);
}

// Here the cursor itself leaves the row, and the row below is joined with its text kept. Enter
// therefore returns the 19 blanks before the z, then z and abc, and moves below both rows.
TEST_F(LineEditorTest, TypingIntoTheLastColumnJoinsTheRowBelow) {
  FillRow(screen, 5, u"abc");
  screen.SetCursor(19, 4);
  Type(u"z");
  EXPECT_EQ(screen.rowContinues[4], 1);
  ExpectCursor(0, 5);
  EXPECT_EQ(RowText(screen, 5), u"abc");
  EXPECT_EQ(Enter(), std::u16string(19, u' ') + u"zabc");
  ExpectCursor(0, 6);
}

// A line ending on row 19 can grow only if the region scrolls up by one row. That takes a region
// whose top plus rows equals 20 and a cursor below the region's top, as the cursor moves up with
// its text. For example, 7 + 13 reaches the bottom, but a cursor on row 7 would be scrolled out,
// so the key is refused; 5 + 10 ends at row 15 and frees nothing for the line.
TEST_F(LineEditorTest, ScrollingForRoom) {
  struct Case {
    const char* name;
    int regionTop, regionRows, first, cursorRow;
    bool inserted;
    int cursorRowAfter;
  };
  const Case cases[] = {
      {"whole screen line, cursor on row 0", 0, 20, 0, 0, false, 0},
      {"line 7..19, cursor on its first row", 0, 20, 7, 7, true, 6},
      {"whole screen line, cursor on row 5", 0, 20, 0, 5, true, 4},
      {"cursor on the region top", 7, 13, 7, 7, false, 7},
      {"line ends below the region", 5, 10, 10, 12, false, 12},
      {"line ends below a region starting at 0", 0, 15, 0, 5, false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen.SetSize(20, 20);
    FullLine(c.first, 19);
    screen.SetRegion(c.regionTop, c.regionRows);
    screen.SetCursor(0, c.cursorRow);
    surface.Reset();

    Type(u"x");

    ExpectCursor(c.inserted ? 1 : 0, c.cursorRowAfter);
    if (c.inserted) {
      EXPECT_EQ(surface.scrolled, (std::vector<RowsCall>{{c.regionTop, c.regionRows}}));
      EXPECT_EQ(RowText(screen, c.cursorRowAfter), u"xABCDEFGHIJKLMNOPQRS");
      EXPECT_EQ(RowText(screen, 19), u"T"); // the freed row joined the line
      EXPECT_EQ(screen.rowContinues[18], 1);
      EXPECT_EQ(screen.rowContinues[19], 0);
      EXPECT_EQ(surface.typedText, u"x");
      EXPECT_EQ(surface.beeps, 0);
    } else {
      EXPECT_TRUE(surface.scrolled.empty());
      EXPECT_EQ(surface.beeps, 1);
      EXPECT_EQ(surface.typedText, u"\a"); // the refusal beep, as typed
      // A refusal must come before any cell is shifted; otherwise the last letter of the line
      // would be lost.
      for (int r = c.first; r < 20; ++r) EXPECT_EQ(RowText(screen, r), kFullRow) << r;
      EXPECT_TRUE(surface.invalidated.empty());
    }
  }
}

// The mark on row 19 alone makes the line full, although the row holds three letters: no scroll is
// tried, only the beep.
TEST_F(LineEditorTest, ALineWhoseLastScreenRowContinuesIsFull) {
  FillRow(screen, 19, u"abc");
  screen.rowContinues[19] = 1;
  screen.SetCursor(0, 19);
  Type(u"x");
  EXPECT_EQ(RowText(screen, 19), u"abc");
  EXPECT_EQ(surface.beeps, 1);
  EXPECT_TRUE(surface.scrolled.empty());
}

// 65 units take three full rows and five cells, so the line ends up on rows 16 to 19 with the
// cursor in column 5. The text runs from ! to a without a blank, so any lost or swapped unit
// shows.
TEST_F(LineEditorTest, ALongLineTypedOnTheBottomRowLandsInOrder) {
  for (int r = 0; r < 19; ++r) FillRow(screen, r, u"row");
  std::u16string text;
  for (int i = 0; i < 65; ++i) text.push_back(static_cast<char16_t>(u'!' + i));
  screen.SetCursor(0, 19);
  Type(text);
  EXPECT_EQ(surface.beeps, 0);
  EXPECT_EQ(surface.typedText, text);
  ExpectCursor(5, 19);
  EXPECT_EQ(Enter(), text);
}

// The x always fits in the last cell; what differs is where the cursor can go next. With a full
// region the screen scrolls once and y lands in the freed row. Otherwise the cursor stays put, row
// 19 is marked as continuing, and that mark makes the editor refuse the y.
TEST_F(LineEditorTest, TheLastCellOfTheScreen) {
  struct Case {
    const char* name;
    int regionTop, regionRows;
    bool continues; // the line goes on in a freed row
  };
  const Case cases[] = {
      {"region reaches the bottom", 0, 20, true},
      {"region of the bottom row only", 19, 1, false},
      {"region above the bottom row", 0, 15, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen.SetSize(20, 20);
    FillRow(screen, 18, u"above");
    screen.SetRegion(c.regionTop, c.regionRows);
    screen.SetCursor(19, 19);
    surface.Reset();

    Type(u"xy");

    if (c.continues) {
      EXPECT_EQ(surface.beeps, 0);
      EXPECT_EQ(surface.scrolled.size(), 1u);
      EXPECT_EQ(RowText(screen, 17), u"above");
      EXPECT_EQ(screen.rowContinues[18], 1);
      ExpectCursor(1, 19);
      EXPECT_EQ(Enter(), std::u16string(19, u' ') + u"xy");
    } else {
      EXPECT_EQ(surface.beeps, 1);
      EXPECT_TRUE(surface.scrolled.empty());
      EXPECT_EQ(screen.cellChar[Screen::CellIndex(19, 19)], u'x');
      EXPECT_EQ(screen.rowContinues[19], 1);
      EXPECT_EQ(surface.typedText, u"x\a");
      ExpectCursor(19, 19);
    }
  }
}

// The d goes, A moves up to end row 2 and 0 to end row 3. Row 5 is untouched because row 4 has no
// continuation mark.
TEST_F(LineEditorTest, DeletingPullsOneCharacterUpFromEachFollowingRow) {
  FillRow(screen, 2, u"abcdefghijklmnopqrst");
  FillRow(screen, 3, u"ABCDEFGHIJKLMNOPQRST");
  FillRow(screen, 4, u"0123");
  screen.rowContinues[2] = screen.rowContinues[3] = 1;
  FillRow(screen, 5, u"next");
  screen.SetCursor(3, 2);
  editor.DeleteChar();
  EXPECT_EQ(RowText(screen, 2), u"abcefghijklmnopqrstA");
  EXPECT_EQ(RowText(screen, 3), u"BCDEFGHIJKLMNOPQRST0");
  EXPECT_EQ(RowText(screen, 4), u"123");
  EXPECT_EQ(RowText(screen, 5), u"next");
  EXPECT_EQ(screen.rowContinues[2], 1);
  EXPECT_EQ(screen.rowContinues[3], 1);
  EXPECT_EQ(screen.rowContinues[4], 0);
  ExpectCursor(3, 2);
  EXPECT_EQ(surface.invalidated, (std::vector<RowsCall>{{2, 4}}));
}

// The mark on row 19 points past the screen, so the deletion has to stop at the last row instead
// of pulling from a row 20.
TEST_F(LineEditorTest, DeletingStopsAtTheLastScreenRow) {
  FillRow(screen, 19, u"abc");
  screen.rowContinues[19] = 1;
  screen.SetCursor(0, 19);
  editor.DeleteChar();
  EXPECT_EQ(RowText(screen, 19), u"bc");
  EXPECT_EQ(surface.invalidated, (std::vector<RowsCall>{{19, 19}}));
}

// The cursor steps back to the last cell of row 3, the rows become one line, and the T there is
// deleted, which pulls the x up.
TEST_F(LineEditorTest, BackspaceAtARowStartJoinsTheRowAbove) {
  FillRow(screen, 3, kFullRow);
  FillRow(screen, 4, u"xyz");
  screen.SetCursor(0, 4);
  Type(u"\b");
  ExpectCursor(19, 3);
  EXPECT_EQ(screen.rowContinues[3], 1);
  EXPECT_EQ(RowText(screen, 3), u"ABCDEFGHIJKLMNOPQRSx");
  EXPECT_EQ(RowText(screen, 4), u"yz");
  EXPECT_TRUE(surface.typedText.empty());
}

TEST_F(LineEditorTest, BackspaceAtTheTopLeftDeletesTheCellUnderTheCursor) {
  FillRow(screen, 0, u"abc");
  screen.SetCursor(0, 0);
  Type(u"\b");
  EXPECT_EQ(RowText(screen, 0), u"bc");
  ExpectCursor(0, 0);
}

TEST_F(LineEditorTest, EnterLeavesOutPromptCellsAndTrailingBlanks) {
  screen.SetCursor(0, 8);
  screen.PutPrompt(u"? ");
  Type(u"12");
  // An ideographic space beyond the typed text: it counts as a trailing blank and must not
  // lengthen the answer.
  screen.WriteCell(5, 8, u'\u3000', false);
  surface.Reset();
  EXPECT_EQ(Enter(), u"12");
  ExpectCursor(0, 9);
  EXPECT_EQ(surface.typedText, u"\n");
  EXPECT_FALSE(screen.Typing());
}

// Trimming applies only to the end of the logical line. Row 1 contributes all 20 cells: ab, 16
// blanks, the wide blank in column 18 and the blank in column 19. The blanks after cd are dropped.
TEST_F(LineEditorTest, BlanksEndingAContinuedRowAreGathered) {
  FillRow(screen, 1, u"ab");
  screen.WriteCell(18, 1, u'\u3000', false);
  screen.rowContinues[1] = 1;
  FillRow(screen, 2, u"cd  ");
  screen.WriteCell(4, 2, u'\u3000', false);
  screen.SetCursor(0, 1);
  EXPECT_EQ(Enter(), u"ab" + std::u16string(16, u' ') + u"\u3000 cd");
}

// The listed line has 29 characters, so it wraps onto row 1. Enter there goes back to the line's
// first row to gather, then moves the cursor below its last row, ready for the next line.
TEST_F(LineEditorTest, EnterOnAnyRowAnswersTheWholeLine) {
  screen.SetCursor(0, 0);
  const std::u16string listed = u"10 print \"a long listed line\"";
  screen.PutText(listed + u"\r\n20 end\r\n");
  EXPECT_EQ(screen.rowContinues[0], 1);

  screen.SetCursor(4, 1);
  EXPECT_EQ(Enter(), listed);
  ExpectCursor(0, 2);
  EXPECT_EQ(Enter(), u"20 end");
  ExpectCursor(0, 3);
}

TEST_F(LineEditorTest, GatheringTakesAtMost255Units) {
  std::u16string text;
  for (int i = 0; i < 300; ++i) text.push_back(static_cast<char16_t>(u'0' + i % 10));
  screen.SetCursor(0, 0);
  screen.PutText(text);
  screen.SetCursor(0, 3);
  // Starting from row 3 still gathers from row 0. Twelve rows give 240 units and row 12 the
  // remaining 15; the return value is the row where gathering ended.
  EXPECT_EQ(editor.CollectLine(line), 12); // the 255th unit is in row 12
  EXPECT_EQ(std::u16string(line.data()), text.substr(0, 255));
  EXPECT_EQ(line[255], 0);
}

TEST_F(LineEditorTest, GatheringStopsAtTheLastScreenRow) {
  FillRow(screen, 19, u"end  ");
  screen.rowContinues[18] = screen.rowContinues[19] = 1;
  FillRow(screen, 18, kFullRow);
  screen.SetCursor(0, 19);
  EXPECT_EQ(editor.CollectLine(line), 19);
  // Row 19 is marked as continuing, so its 17 trailing blanks are kept, unlike those of a line's
  // real last row.
  EXPECT_EQ(std::u16string(line.data()), kFullRow + u"end" + std::u16string(17, u' '));
}

// The vertical tab goes to the screen's top left even outside the region, while the form feed
// clears and puts the cursor on the region's first row.
TEST_F(LineEditorTest, HomeAndClearCharacters) {
  FillRow(screen, 12, u"text");
  screen.SetRegion(5, 10);
  screen.SetCursor(4, 12);
  Type(u"\v");
  ExpectCursor(0, 0);
  Type(u"\f");
  ExpectCursor(0, 5);
  EXPECT_EQ(RowText(screen, 12), u"");
  EXPECT_EQ(surface.allInvalidated, 1);
}

TEST_F(LineEditorTest, CursorKeys) {
  struct Case {
    int key, column, row, wantColumn, wantRow;
  };
  // Left and right wrap between rows but stop at the screen's two corners; up and down keep the
  // column and stop at the edges. Key 13 is no cursor key and moves nothing.
  const Case cases[] = {
      {vk::kLeft, 5, 5, 4, 5},   {vk::kLeft, 0, 5, 19, 4},     {vk::kLeft, 0, 0, 0, 0}, {vk::kRight, 5, 5, 6, 5},
      {vk::kRight, 19, 5, 0, 6}, {vk::kRight, 19, 19, 19, 19}, {vk::kUp, 5, 5, 5, 4},   {vk::kUp, 5, 0, 5, 0},
      {vk::kDown, 5, 5, 5, 6},   {vk::kDown, 5, 19, 5, 19},    {13, 5, 5, 5, 5},
  };
  screen.graphicsRows = 5;
  screen.SetRegion(5, 10); // cursor keys range over the whole screen anyway
  for (const Case& c : cases) {
    screen.SetCursor(c.column, c.row);
    editor.CursorKey(c.key);
    EXPECT_EQ(screen.GetColumn(), c.wantColumn) << c.key << " from " << c.column << "," << c.row;
    EXPECT_EQ(screen.GetRow(), c.wantRow) << c.key << " from " << c.column << "," << c.row;
  }
}

// Home and End go to the ends of the logical line under the cursor, whichever of
// its rows the cursor is on; Delete removes the character under the cursor,
// pulling the rest of the line up.
TEST_F(LineEditorTest, HomeEndAndDelete) {
  FillRow(screen, 3, kFullRow);
  screen.rowContinues[3] = 1;
  FillRow(screen, 4, u"abc");   // rows 3..4: one line of 23 characters
  FillRow(screen, 6, u"x");     // another line
  FillRow(screen, 8, kFullRow); // a full line of one row
  struct Case {
    int key, column, row, wantColumn, wantRow;
  };
  // End goes one cell past the last character, so column 3 after abc and column 0 on a blank line.
  // A full row has no such cell, and the cursor stops on column 19.
  const Case cases[] = {
      {vk::kHome, 7, 4, 0, 3}, {vk::kHome, 7, 3, 0, 3}, {vk::kHome, 5, 6, 0, 6},  {vk::kEnd, 2, 3, 3, 4},
      {vk::kEnd, 0, 4, 3, 4},  {vk::kEnd, 9, 6, 1, 6},  {vk::kEnd, 4, 10, 0, 10}, // a blank line
      {vk::kEnd, 3, 8, 19, 8},                                                    // a full row: its last cell
  };
  for (const Case& c : cases) {
    screen.SetCursor(c.column, c.row);
    editor.CursorKey(c.key);
    EXPECT_EQ(screen.GetColumn(), c.wantColumn) << c.key << " from " << c.column << "," << c.row;
    EXPECT_EQ(screen.GetRow(), c.wantRow) << c.key << " from " << c.column << "," << c.row;
  }

  surface.Reset();
  screen.SetCursor(19, 3); // on the T, the last cell of the line's first row
  editor.CursorKey(vk::kDelete);
  EXPECT_EQ(RowText(screen, 3), u"ABCDEFGHIJKLMNOPQRSa");
  EXPECT_EQ(RowText(screen, 4), u"bc");
  EXPECT_EQ(screen.GetColumn(), 19); // the cursor stays
  EXPECT_EQ(screen.GetRow(), 3);
  EXPECT_EQ(surface.invalidated, (std::vector<RowsCall>{{3, 4}}));
  EXPECT_EQ(Enter(), u"ABCDEFGHIJKLMNOPQRSabc");
}

} // namespace
} // namespace vz
