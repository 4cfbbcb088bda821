#include "console/screen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fakes.h"

namespace vz {
namespace {

using testing::CellCall;
using testing::FillRow;
using testing::RecordingSurface;
using testing::RowsCall;
using testing::RowText;

class ScreenTest : public ::testing::Test {
protected:
  // SetSize comes first and the Reset after it, so whatever sizing reports to the surface is not
  // counted in a test.
  ScreenTest() {
    screen.SetSize(20, 20);
    surface.Reset();
  }

  // Reads the raw cell, without going through RowText, so blanks and control units can be told
  // apart.
  char16_t Char(int column, int row) const { return screen.cellChar[Screen::CellIndex(column, row)]; }

  // Must stay declared before screen: members are constructed in this order and screen is built
  // from a reference to surface.
  RecordingSurface surface;
  Screen screen{surface};
};

TEST_F(ScreenTest, CellsAreStoredColumnByColumn) {
  screen.SetCursor(3, 2);
  screen.PutText(u"x");
  EXPECT_EQ(screen.cellChar[2 + kMaxScreenSize * 3], u'x');
  EXPECT_EQ(Screen::CellIndex(3, 2), 2 + kMaxScreenSize * 3);
  EXPECT_EQ(surface.drawn, (std::vector<CellCall>{{3, 2}}));
}

// The twentieth letter wraps at once: row 0 is marked as continuing and the cursor is already at
// the start of row 1. The line end then moves on to row 2, which leaves row 1 empty and unmarked.
TEST_F(ScreenTest, FullRowThenLineEndLeavesAnEmptyRowBelow) {
  screen.PutText(u"ABCDEFGHIJKLMNOPQRST\r\n");
  EXPECT_EQ(RowText(screen, 0), u"ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(screen.rowContinues[0], 1);
  EXPECT_EQ(RowText(screen, 1), u"");
  EXPECT_EQ(screen.rowContinues[1], 0);
  EXPECT_EQ(screen.GetColumn(), 0);
  EXPECT_EQ(screen.GetRow(), 2);
}

TEST_F(ScreenTest, CarriageReturnAloneDoesNothing) {
  screen.SetCursor(5, 3);
  screen.PutText(u"\r\r");
  EXPECT_EQ(screen.GetColumn(), 5);
  EXPECT_EQ(screen.GetRow(), 3);
  EXPECT_TRUE(surface.drawn.empty());
  EXPECT_TRUE(surface.printedText.empty());
}

TEST_F(ScreenTest, TabGoesToTheNextStopOrTheNextRow) {
  struct Case {
    int from, column, row;
  };
  // Stops are 8 columns apart, so 7 goes to 8 and 8 goes to 16. From column 12 the cursor moves to
  // the next row, although 16 would still fit in 20 columns; 11 is the last column that reaches
  // it.
  for (const Case c : {Case{0, 8, 4}, Case{7, 8, 4}, Case{8, 16, 4}, Case{11, 16, 4}, Case{12, 0, 5}, Case{19, 0, 5}}) {
    screen.SetCursor(c.from, 4);
    screen.PutText(u"\t");
    EXPECT_EQ(screen.GetColumn(), c.column) << "from " << c.from;
    EXPECT_EQ(screen.GetRow(), c.row) << "from " << c.from;
  }
  EXPECT_TRUE(surface.drawn.empty()); // a tab writes no cell
  EXPECT_EQ(RowText(screen, 4), u"");
}

TEST_F(ScreenTest, OutputOnTheRegionsLastRowScrollsTheRegionOnly) {
  // Each row gets its own letter, 'a' for row 0 to 't' for row 19, so a moved row can be
  // recognised by its first cell.
  for (int r = 0; r < 20; ++r) FillRow(screen, r, std::u16string(1, static_cast<char16_t>(u'a' + r)));
  // One mark above the region, one inside it and one below, to show which of them a scroll moves.
  screen.rowContinues[2] = 1;
  screen.rowContinues[7] = 1;
  screen.rowContinues[16] = 1;
  screen.SetRegion(5, 10); // rows 5..14
  screen.SetCursor(3, 14);
  screen.blinkRow = 9;
  surface.Reset();

  screen.PutText(u"\n");

  EXPECT_EQ(surface.scrolled, (std::vector<RowsCall>{{5, 10}}));
  for (int r = 0; r < 5; ++r) EXPECT_EQ(Char(0, r), u'a' + r) << r;
  // Each row now holds the letter of the row below it: row 5 shows 'g', which was in row 6.
  for (int r = 5; r < 14; ++r) EXPECT_EQ(Char(0, r), u'a' + r + 1) << r;
  EXPECT_EQ(RowText(screen, 14), u"");
  for (int r = 15; r < 20; ++r) EXPECT_EQ(Char(0, r), u'a' + r) << r;
  // Marks move with their rows inside the region and stay put outside it.
  EXPECT_EQ(screen.rowContinues[2], 1);
  EXPECT_EQ(screen.rowContinues[6], 1);
  // Row 7 took over the mark of row 8, which was clear, while its own went to row 6.
  EXPECT_EQ(screen.rowContinues[7], 0);
  EXPECT_EQ(screen.rowContinues[16], 1);
  EXPECT_EQ(screen.blinkRow, 8);
  EXPECT_EQ(screen.GetColumn(), 0);
  EXPECT_EQ(screen.GetRow(), 14);
}

// Writing the bottom right cell wraps at once and so scrolls. The letter and its row's
// continuation mark both end up one row higher, in row 18, and the cursor stays on row 19.
TEST_F(ScreenTest, WrapOnTheRegionsLastRowScrolls) {
  screen.SetCursor(19, 19);
  screen.PutText(u"z");
  EXPECT_EQ(surface.scrolled, (std::vector<RowsCall>{{0, 20}}));
  EXPECT_EQ(Char(19, 18), u'z');
  EXPECT_EQ(screen.rowContinues[18], 1);
  EXPECT_EQ(screen.GetRow(), 19);
  EXPECT_EQ(screen.GetColumn(), 0);
}

// The region covers rows 5 to 14. Row 2 is above it and simply steps to row 3, while row 17 is
// already past its end, so the cursor is brought back up to row 14.
TEST_F(ScreenTest, NewLineOutsideTheRegion) {
  screen.SetRegion(5, 10);
  // Above the region: walks down without scrolling.
  screen.SetCursor(4, 2);
  screen.NewLine();
  EXPECT_EQ(screen.GetRow(), 3);
  EXPECT_TRUE(surface.scrolled.empty());
  // Below the region: the region scrolls and the cursor jumps to its last row.
  screen.SetCursor(4, 17);
  screen.NewLine();
  EXPECT_EQ(surface.scrolled, (std::vector<RowsCall>{{5, 10}}));
  EXPECT_EQ(screen.GetRow(), 14);
  EXPECT_EQ(screen.GetColumn(), 0);
}

// With a single row there is nothing to move up; the row is only blanked, but the surface is still
// told of the scroll.
TEST_F(ScreenTest, OneRowRegionBlanksItsRow) {
  FillRow(screen, 7, u"abc");
  screen.SetRegion(7, 1);
  screen.ScrollUp();
  EXPECT_EQ(RowText(screen, 7), u"");
  EXPECT_EQ(surface.scrolled, (std::vector<RowsCall>{{7, 1}}));
}

// Limits are the screen's edges, not those of the region: rows 0, 3 and 19 are all reachable
// although the region is rows 5 to 14.
TEST_F(ScreenTest, LocateClampsToTheWholeScreen) {
  screen.SetRegion(5, 10);
  struct Case {
    int column, row, wantColumn, wantRow;
  };
  for (const Case c : {Case{-5, 99, 0, 19}, Case{25, -1, 19, 0}, Case{19, 19, 19, 19}, Case{7, 3, 7, 3}}) {
    screen.Locate(c.column, c.row);
    EXPECT_EQ(screen.GetColumn(), c.wantColumn) << c.column << "," << c.row;
    EXPECT_EQ(screen.GetRow(), c.wantRow) << c.column << "," << c.row;
  }
}

TEST_F(ScreenTest, SetRegionPullsTheCursorIntoIt) {
  struct Case {
    int column, row, wantColumn, wantRow;
  };
  // Rows 14 and 15 test the edge: 14 is the region's last row and keeps its column, while 15 is
  // moved to row 14. The column goes to 0 only when the row had to change.
  for (const Case c :
       {Case{7, 3, 0, 5}, Case{7, 16, 0, 14}, Case{7, 9, 7, 9}, Case{7, 14, 7, 14}, Case{7, 15, 0, 14}}) {
    // Widening the region to the whole screen first lets each case place its cursor without the
    // previous case's region having a say.
    screen.SetRegion(0, 20);
    screen.SetCursor(c.column, c.row);
    screen.SetRegion(5, 10);
    EXPECT_EQ(screen.GetColumn(), c.wantColumn) << c.row;
    EXPECT_EQ(screen.GetRow(), c.wantRow) << c.row;
  }
  EXPECT_EQ(surface.allInvalidated, 0); // nothing is redrawn
}

// Blanking covers rows 0 to 4 too, which lie above the region; only the cursor's new place depends
// on the region's top.
TEST_F(ScreenTest, ClearBlanksEveryRowAndGoesToTheRegionTop) {
  for (int r = 0; r < 20; ++r) FillRow(screen, r, u"xyz");
  screen.rowContinues[3] = 1;
  screen.SetRegion(5, 15);
  screen.SetForegroundColour(1, 2, 3);
  screen.Clear();
  for (int r = 0; r < 20; ++r) EXPECT_EQ(RowText(screen, r), u"") << r;
  // RowText gives an empty string for a blank row, so the raw cell is read to show that a space is
  // stored there.
  EXPECT_EQ(screen.cellChar[Screen::CellIndex(0, 0)], u' ');
  // Blanks take the colours current at the time of the call. Red is in the lowest byte, so 1, 2, 3
  // becomes 0x030201.
  EXPECT_EQ(screen.cellForeground[Screen::CellIndex(0, 0)], 0x030201u);
  EXPECT_EQ(screen.rowContinues[3], 0);
  EXPECT_EQ(screen.GetColumn(), 0);
  EXPECT_EQ(screen.GetRow(), 5);
  EXPECT_EQ(surface.allInvalidated, 1);
}

TEST_F(ScreenTest, SetSizeMakesTheWholeScreenTheRegionAndKeepsGraphicsRows) {
  screen.graphicsRows = 10;
  screen.SetRegion(10, 10);
  FillRow(screen, 12, u"old");
  screen.SetCursor(3, 12);
  // Grows the columns and shrinks the rows in one call, so the blank cell checked at column 29,
  // row 15 is the new bottom right corner.
  screen.SetSize(30, 16);
  EXPECT_EQ(screen.columns, 30);
  EXPECT_EQ(screen.rows, 16);
  EXPECT_EQ(screen.regionTop, 0);
  EXPECT_EQ(screen.regionRows, 16);
  EXPECT_EQ(screen.graphicsRows, 10);
  EXPECT_EQ(RowText(screen, 12), u"");
  EXPECT_EQ(screen.cellChar[Screen::CellIndex(29, 15)], u' ');
  EXPECT_EQ(screen.GetColumn(), 0);
  EXPECT_EQ(screen.GetRow(), 0);
}

TEST_F(ScreenTest, BackspaceOutput) {
  // At the top left nothing happens.
  screen.PutText(u"\b");
  EXPECT_EQ(screen.GetColumn(), 0);
  EXPECT_EQ(screen.GetRow(), 0);
  EXPECT_TRUE(surface.drawn.empty());

  // Within a row the cell before the cursor is blanked.
  FillRow(screen, 2, u"abc");
  screen.SetCursor(3, 2);
  screen.PutText(u"\b");
  EXPECT_EQ(RowText(screen, 2), u"ab");
  EXPECT_EQ(screen.GetColumn(), 2);

  // At column 0 the last cell of the row above is blanked and its row marked.
  FillRow(screen, 3, u"ABCDEFGHIJKLMNOPQRST");
  screen.SetCursor(0, 4);
  // Drops the draws and transcript of the earlier steps, so the checks below see this one
  // backspace alone.
  surface.Reset();
  screen.PutText(u"\b");
  EXPECT_EQ(RowText(screen, 3), u"ABCDEFGHIJKLMNOPQRS");
  // Row 3 was unmarked; it is marked because the cursor now stands in it at column 19, and text
  // typed from there runs on into row 4.
  EXPECT_EQ(screen.rowContinues[3], 1);
  EXPECT_EQ(screen.GetColumn(), 19);
  EXPECT_EQ(screen.GetRow(), 3);
  EXPECT_EQ(surface.drawn, (std::vector<CellCall>{{19, 3}}));
  // The blank is the console's own doing: only the 8 reaches the transcript.
  EXPECT_EQ(surface.printedText, u"\b");
}

TEST_F(ScreenTest, TranscriptReportsEveryUnitButCarriageReturn) {
  screen.PutText(u"a\rb\n\a\t\b");
  EXPECT_EQ(surface.printedText, u"ab\n\a\t\b");
  EXPECT_EQ(surface.beeps, 1);
  // One begin and one end enclose the whole call, however many units it holds.
  EXPECT_EQ(surface.begins, 1);
  EXPECT_EQ(surface.ends, 1);

  screen.SetTyping(true);
  screen.PutText(u"x");
  screen.SetTyping(false);
  // While typing is on, units go to typedText and not to printedText, which is why no 'x' appears
  // in the last check.
  EXPECT_EQ(surface.typedText, u"x");

  screen.PrintRowEnd();
  screen.PrintTab();
  EXPECT_EQ(surface.printedText, u"ab\n\a\t\b\n\t");
}

TEST_F(ScreenTest, OutputStopsAtAZeroUnit) {
  // The length is given because a view made from the pointer alone would end at the zero and never
  // show PutText the units after it.
  screen.PutText(std::u16string_view(u"ab\0cd", 5));
  EXPECT_EQ(RowText(screen, 0), u"ab");
  EXPECT_EQ(surface.printedText, u"ab");
}

// The five are carriage return, line feed, bell, tab and backspace. Escape and form feed take a
// cell and advance the cursor like letters.
TEST_F(ScreenTest, ControlUnitsOtherThanTheFiveAreStored) {
  screen.PutText(u"\x1b\f");
  EXPECT_EQ(Char(0, 0), u'\x1b');
  EXPECT_EQ(Char(1, 0), u'\f');
  EXPECT_EQ(screen.GetColumn(), 2);
}

TEST_F(ScreenTest, RowsUnderTheGraphicsPlaneAreStoredButNotDrawn) {
  // Covers rows 0 to 4, so row 4 is the last one not drawn and row 5 the first that is.
  screen.graphicsRows = 5;
  screen.SetCursor(0, 4);
  screen.PutText(u"ab");
  screen.SetCursor(0, 5);
  screen.PutText(u"c");
  EXPECT_EQ(RowText(screen, 4), u"ab");
  EXPECT_EQ(surface.drawn, (std::vector<CellCall>{{0, 5}}));
}

// Protection belongs to the single cell: ordinary output over the first one clears its flag and
// leaves its neighbour's set.
TEST_F(ScreenTest, PromptCellsAreProtectedUntilOverwritten) {
  screen.PutPrompt(u"? ");
  EXPECT_EQ(screen.cellProtected[Screen::CellIndex(0, 0)], 1u);
  EXPECT_EQ(screen.cellProtected[Screen::CellIndex(1, 0)], 1u);
  screen.SetCursor(0, 0);
  screen.PutText(u"x");
  EXPECT_EQ(screen.cellProtected[Screen::CellIndex(0, 0)], 0u);
  EXPECT_EQ(screen.cellProtected[Screen::CellIndex(1, 0)], 1u);
}

TEST_F(ScreenTest, ColoursApplyOnlyToCellsWrittenOrBlankedLater) {
  screen.PutText(u"a");
  screen.SetForegroundColour(0x12, 0x34, 0x56);
  screen.SetBackgroundColour(0xAB, 0xCD, 0xEF);
  EXPECT_EQ(screen.foreground, 0x563412u);
  EXPECT_EQ(screen.background, 0xEFCDABu);
  screen.PutText(u"b");
  const int a = Screen::CellIndex(0, 0), b = Screen::CellIndex(1, 0);
  EXPECT_EQ(screen.cellForeground[a], kBlack);
  EXPECT_EQ(screen.cellBackground[a], kWhite);
  EXPECT_EQ(screen.cellForeground[b], 0x563412u);
  EXPECT_EQ(screen.cellBackground[b], 0xEFCDABu);
  // Blanking also recolours: the first cell kept its white background until this call and now
  // takes the current one.
  screen.ClearRow(0);
  EXPECT_EQ(screen.cellBackground[a], 0xEFCDABu);
}

TEST_F(ScreenTest, BlinkRowStaysAtMinusOneHoweverOftenTheRegionScrolls) {
  // The blink cell's row follows the pixels up until it leaves the screen; from
  // then on it names no cell, and no number of scrolls can overflow it.
  struct Case {
    int start;
    int scrolls;
    int expected;
  };
  // Starting at 2, three scrolls reach -1 and the other seven change nothing. INT_MIN shows that a
  // negative row is left as it is, since subtracting one from it would overflow.
  for (const Case& c :
       {Case{5, 3, 2}, Case{2, 10, -1}, Case{0, 1, -1}, Case{-1, 1000, -1}, Case{INT_MIN, 2, INT_MIN}}) {
    screen.blinkRow = c.start;
    for (int i = 0; i < c.scrolls; ++i) screen.ScrollUp();
    EXPECT_EQ(screen.blinkRow, c.expected) << c.start << " after " << c.scrolls;
  }
}

// Scrolls compared cell by cell, all four fields and the continuation marks,
// with a plain model in which a scroll moves every row of the region up by one
// and blanks its last row in the colours of the moment. Each case scrolls one
// region many times, then another region over the same rows, so rows whose
// storage an earlier scroll has moved are scrolled again; a copy of the screen
// must show the same cells.
TEST(ScreenScrollTest, CellsAndMarksMoveWithTheirRows) {
  struct Cell {
    char16_t ch;
    Colour fg, bg;
    std::uint32_t protect;
    // Compares all four fields, so one assertion per cell covers character, colours and
    // protection.
    bool operator==(const Cell&) const = default;
  };
  struct Model {
    std::vector<std::vector<Cell>> cells; // [row][column]
    std::vector<std::uint8_t> continues;
  };
  struct Region {
    int top, count, scrolls;
  };
  struct Case {
    const char* name;
    int columns, rows;
    Region first, second;
  };
  // Most regions scroll more often than they have rows, so their rows are replaced several times
  // over. The second region always overlaps the first but differs in extent, except in the two
  // cases that use the full screen twice. Top plus count must not exceed the case's rows.
  const Case cases[] = {
      {"whole screen", 20, 20, {0, 20, 45}, {0, 20, 3}},   {"largest screen", 40, 40, {0, 40, 97}, {0, 40, 1}},
      {"below a plane", 30, 25, {8, 17, 61}, {0, 25, 13}}, {"band in the middle", 20, 20, {3, 5, 23}, {1, 12, 17}},
      {"one row", 16, 16, {10, 1, 9}, {9, 3, 5}},          {"region grows upward", 24, 30, {20, 10, 33}, {5, 25, 29}},
  };

  for (const Case& c : cases) {
    NullSurface nowhere;
    Screen screen{nowhere};
    screen.SetSize(c.columns, c.rows);
    Model model{std::vector<std::vector<Cell>>(kMaxScreenSize, std::vector<Cell>(kMaxScreenSize)),
                std::vector<std::uint8_t>(kMaxScreenSize)};
    int stamp = 0;
    // Fills a row with cells that tell apart row, column and moment.
    const auto fillRow = [&](int row) {
      // The stamp rises with each fill, so no two fills of a case share characters. Stamps are 64
      // apart and a row has at most 40 columns: stamp 1 uses 0x4E40 to 0x4E67 and stamp 2 starts
      // at 0x4E80.
      ++stamp;
      screen.SetForegroundColour(static_cast<std::uint8_t>(stamp), static_cast<std::uint8_t>(row), 1);
      screen.SetBackgroundColour(2, static_cast<std::uint8_t>(stamp), static_cast<std::uint8_t>(row));
      for (int column = 0; column < c.columns; ++column) {
        const char16_t ch = static_cast<char16_t>(0x4E00 + stamp * 64 + column);
        const bool protect = (stamp + column) % 3 == 0;
        screen.WriteCell(column, row, ch, protect);
        // The colours are read back from the screen, so this test follows how they travel with the
        // cells, not how they are packed.
        model.cells[row][column] = Cell{ch, screen.foreground, screen.background, protect ? 1u : 0u};
      }
      screen.rowContinues[row] = static_cast<std::uint8_t>(stamp % 2);
      model.continues[row] = static_cast<std::uint8_t>(stamp % 2);
    };
    const auto scrollModel = [&](int top, int count) {
      // Goes from the top down so each row is copied before it is overwritten. With a count of 1
      // the loop does not run and the row is only blanked.
      for (int row = top; row + 1 < top + count; ++row) {
        model.cells[row] = model.cells[row + 1];
        model.continues[row] = model.continues[row + 1];
      }
      for (int column = 0; column < c.columns; ++column) {
        model.cells[top + count - 1][column] = Cell{u' ', screen.foreground, screen.background, 0};
      }
      model.continues[top + count - 1] = 0;
    };
    // ASSERT_EQ returns from this lambda only, not from the test, so a caller that must stop has
    // to ask for a fatal failure itself.
    const auto matches = [&](const Screen& shown, const std::string& when) {
      for (int row = 0; row < c.rows; ++row) {
        ASSERT_EQ(shown.rowContinues[row], model.continues[row]) << c.name << ", " << when << ", row " << row;
        for (int column = 0; column < c.columns; ++column) {
          const int index = Screen::CellIndex(column, row);
          const Cell cell{shown.cellChar[index], shown.cellForeground[index], shown.cellBackground[index],
                          shown.cellProtected[index]};
          ASSERT_EQ(cell, model.cells[row][column]) << c.name << ", " << when << ", cell " << column << "," << row;
        }
      }
    };

    for (int row = 0; row < c.rows; ++row) fillRow(row);
    int done = 0;
    for (const Region& region : {c.first, c.second}) {
      screen.SetRegion(region.top, region.count);
      for (int i = 0; i < region.scrolls; ++i) {
        screen.ScrollUp();
        scrollModel(region.top, region.count);
        const std::string when = "after scroll " + std::to_string(++done);
        matches(screen, when);
        if (::testing::Test::HasFatalFailure()) return; // one report per fault
        // New text on the freed row, as printing puts it there.
        if (i % 2 == 0) fillRow(region.top + region.count - 1);
      }
    }
    matches(screen, "at the end");
    const Screen copy = screen;
    matches(copy, "in a copy");
  }
}

// A painter reads the cells on its own thread while output is written and
// scrolled, for a face that records each call and for one that draws nothing:
// with the thread checker this shows that the shared fields are accessed
// race-free; in any build every unit read is one that was written.
TEST_F(ScreenTest, CellsReadWhileOutputIsWrittenAreWholeValues) {
  testing::RunSurface quiet;
  Screen inRuns{quiet};
  inRuns.SetSize(20, 20);
  for (Screen* written : {&screen, &inRuns}) {
    std::atomic<bool> done{false};
    // Bad values are counted here and checked once after the join, instead of raising a failure
    // from the painter for each cell.
    std::atomic<int> foreign{0};
    std::thread painter([&] {
      while (!done.load()) {
        const int rows = Screen::LoadShared(written->rows);
        const int columns = Screen::LoadShared(written->columns);
        for (int column = 0; column < columns; ++column) {
          for (int row = 0; row < rows; ++row) {
            const int index = Screen::CellIndex(column, row);
            const char16_t ch = Screen::LoadShared(written->cellChar[index]);
            const Colour fg = Screen::LoadShared(written->cellForeground[index]);
            // Accepts only what the loop below can leave in a cell: a blank, x or y, in black or
            // in full red, which is 0x0000FF because red is the lowest byte.
            if ((ch != u' ' && ch != 0 && ch != u'x' && ch != u'y') || (fg != kBlack && fg != 0x0000FF)) {
              foreign.fetch_add(1);
            }
          }
          (void)Screen::LoadShared(written->rowContinues[column % kMaxScreenSize]);
        }
        (void)Screen::LoadShared(written->cursorRow);
        (void)Screen::LoadShared(written->blinkRow);
        (void)Screen::LoadShared(written->background);
      }
    });
    for (int i = 0; i < 2000; ++i) {
      written->SetForegroundColour(i % 2 ? 0xFF : 0, 0, 0);
      // The even text has 23 letters and starts at column 0, so it wraps after 20 and leaves 3 on
      // the next row. Together with the line ends this keeps the screen scrolling.
      written->PutText(i % 2 ? u"xxxxxxx\n" : u"yyyyyyyyyyyyyyyyyyyyyyy");
      if (i % 3 == 0) written->PrintLine(u"xyx\n");
      if (i % 500 == 0) written->Clear();
    }
    // Must come before the join, or the painter would never leave its loop. The join must finish
    // within this pass, because the thread holds references to the pass's own variables.
    done.store(true);
    painter.join();
    EXPECT_EQ(foreign.load(), 0) << (written == &screen ? "one by one" : "in runs");
  }
}

TEST_F(ScreenTest, EveryCursorMoveReachesTheCompositionWindow) {
  screen.PutText(u"ab"); // a run: the cursor moves once
  EXPECT_EQ(surface.compositions, 1);
  screen.Locate(3, 3);
  EXPECT_EQ(surface.compositions, 2);
  screen.PrintLine(u"c\n"); // straight on to the start of the next row
  EXPECT_EQ(surface.compositions, 3);
  screen.PutText(u"d\te"); // a run, a tab, a run
  EXPECT_EQ(surface.compositions, 6);
}

// At the largest size every cell of every row is blanked by cls and by a
// scroll, whether the face paints (shared stores, cell by cell) or not (plain
// stores, whole pieces of rows).
TEST(ScreenLimitsTest, TheLargestScreenIsBlankedToItsLastCell) {
  testing::RunSurface painting;
  testing::TranscriptOnlySurface transcriptOnly;
  for (ConsoleSurface* face :
       {static_cast<ConsoleSurface*>(&painting), static_cast<ConsoleSurface*>(&transcriptOnly)}) {
    Screen screen{*face};
    screen.SetSize(kMaxScreenSize, kMaxScreenSize);
    const auto filled = [&] {
      for (int row = 0; row < kMaxScreenSize; ++row)
        for (int column = 0; column < kMaxScreenSize; ++column) screen.WriteCell(column, row, u'x', true);
    };
    const auto blank = [&](int column, int row) {
      const int i = Screen::CellIndex(column, row);
      return screen.cellChar[i] == u' ' && screen.cellForeground[i] == 0x030201 &&
             screen.cellBackground[i] == 0x060504 && screen.cellProtected[i] == 0;
    };
    const char* const how = face == &painting ? "painted" : "transcript only";
    screen.SetForegroundColour(1, 2, 3);
    screen.SetBackgroundColour(4, 5, 6);
    filled();
    screen.Clear();
    for (int row = 0; row < kMaxScreenSize; ++row)
      for (int column = 0; column < kMaxScreenSize; ++column)
        ASSERT_TRUE(blank(column, row)) << how << ", cls left cell " << column << "," << row;
    filled();
    screen.Locate(0, kMaxScreenSize - 1);
    screen.PrintLine(u"\n");
    for (int column = 0; column < kMaxScreenSize; ++column)
      ASSERT_TRUE(blank(column, kMaxScreenSize - 1)) << how << ", the scroll left cell " << column;
    EXPECT_EQ(RowText(screen, kMaxScreenSize - 2), std::u16string(kMaxScreenSize, u'x')) << how;
  }
}

} // namespace
} // namespace vz
