// The terminal's debug panel drawn into a grid of just its size: whatever its
// rows, the keys stand in the last two and nothing is drawn below them; the line
// about to run, the stack and @ keep their rows as the lines around it, the
// blank rows and the hint give way; a snapshot with no line still draws the rest.
#include "terminal/debug_picture.h"

#include <gtest/gtest.h>

#include <string>

namespace vz::terminal {
namespace {

// Every part at its widest: 3 lines before the current one and 4 after, all
// variables and elements at -32767, five frames.
DebugSnapshot WidestSnapshot() {
  DebugSnapshot shot;
  for (std::uint16_t i = 0; i < 8; ++i) shot.lines.push_back({static_cast<std::uint16_t>(10 * (i + 1)), u"A=A+1"});
  shot.currentLine = 3;
  shot.line = 40;
  shot.lineText = u"40 A=A+1";
  shot.statementBegin = 3;
  shot.statementEnd = 8;
  shot.globals.fill(-32767);
  shot.locals.fill(-32767);
  shot.stack.assign(5, DebugFrame{true, 100});
  shot.array.assign(8, -32767);
  shot.arrayLength = 100;
  return shot;
}

std::string RowText(const CellGrid& grid, int y) {
  std::string text;
  for (int x = 0; x < grid.Width(); ++x) text += static_cast<char>(grid.At(x, y).ch);
  return text;
}

// The first row from the top whose text holds `part`, -1 when none does.
int RowHolding(const CellGrid& grid, const std::string& part) {
  for (int y = 0; y < grid.Height(); ++y)
    if (RowText(grid, y).find(part) != std::string::npos) return y;
  return -1;
}

TEST(TerminalDebugPicture, EveryPartShownFitsThePanelsRows) {
  struct Case {
    int height;
    bool withLines;
    int current, stack, array, hint; // their rows, -1: not shown
  } const cases[] = {
      {30, true, 5, 25, 26, 27},   // everything, with the blank rows
      {24, true, 3, 20, 21, -1},   // two lines either side, no blank rows
      {8, true, 1, 4, 5, -1},      // two rows of variables
      {3, true, -1, -1, -1, -1},   // the title and the keys
      {24, false, -1, 17, 18, 19}, // the blank rows and the hint take the lines' room
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.height << " rows" << (c.withLines ? "" : ", no line"));
    DebugSnapshot shot = WidestSnapshot();
    if (!c.withLines) shot.lines.clear();
    CellGrid grid(kDebugPanelColumns, c.height);
    DrawDebugPanel(grid, 0, kDebugPanelColumns, c.height, shot, false);
    EXPECT_EQ(RowHolding(grid, "DEBUG  paused in 40"), 0);
    EXPECT_EQ(RowHolding(grid, ">40 A=A+1"), c.current);
    EXPECT_EQ(RowHolding(grid, "stack: .. gosub>100"), c.stack);
    EXPECT_EQ(RowHolding(grid, "@(0)..: -32767"), c.array);
    EXPECT_EQ(RowHolding(grid, "= sets a value"), c.hint);
    EXPECT_EQ(RowHolding(grid, "F5/c cont"), c.height - 2);
    EXPECT_EQ(RowHolding(grid, "S-F8/o over"), c.height - 1);
  }
}

} // namespace
} // namespace vz::terminal
