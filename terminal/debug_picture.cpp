#include "terminal/debug_picture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "control/debug_texts.h"

namespace vz::terminal {

namespace {

// Writes units from column x on, cut at `right`; a character the terminal may
// not show one column wide stands as '?'. Returns the column after it.
int PutUnits(CellGrid& grid, int x, int y, int right, std::u16string_view text, Colour fg, Colour bg) {
  for (const char16_t unit : text) {
    if (x >= right) break;
    const char32_t ch = ColumnsOf(unit) == 1 ? static_cast<char32_t>(unit) : U'?';
    grid.Put(x++, y, TermCell{ch, fg, bg});
  }
  return x;
}

std::u16string Units(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The variables as cells of one width, "A=-32768" at the widest, as many to a
// row as the panel's text columns hold.
struct VariableCells {
  int cell = 0;   // columns of a cell, the blank after it included
  int perRow = 1; // cells in a row
  int Rows() const { return (kVariableCount + perRow - 1) / perRow; }
};

VariableCells LayOutVariables(const DebugSnapshot& shot, int textColumns) {
  std::size_t widest = 1;
  for (int i = 0; i < kVariableCount; ++i) {
    widest = std::max({widest, std::to_string(shot.globals[i]).size(), std::to_string(shot.locals[i]).size()});
  }
  VariableCells cells;
  cells.cell = static_cast<int>(widest) + 3; // name, '=', value, blank
  cells.perRow = std::max(1, (textColumns + 1) / cells.cell);
  return cells;
}

// The rows of a paused panel, top to bottom: what each part gets. The parts that
// matter most get their rows first (the line about to run, the stack, @, the
// variables), then the lines around it, the blanks between parts and the hint,
// so that everything shown fits the panel's rows.
struct PanelRows {
  int before = 0, after = 0; // lines shown around the current one
  int variables = 0;         // variable rows, globals first
  bool current = false, stack = false, array = false;
  bool gaps = false; // a blank row after the title and after the lines
  bool hint = false; // how a value is set
};

PanelRows LayOutRows(const DebugSnapshot& shot, int rows, int variableRows) {
  PanelRows layout;
  int room = rows;
  const auto take = [&room](int wanted) {
    const int given = std::clamp(wanted, 0, room);
    room -= given;
    return given;
  };
  // No line at all to show (no record holds the statement): no lines around either.
  const bool holdsCurrent = shot.currentLine >= 0 && shot.currentLine < static_cast<int>(shot.lines.size());
  layout.current = holdsCurrent && take(1) == 1;
  layout.stack = take(1) == 1;
  layout.array = take(1) == 1;
  layout.variables = take(variableRows);
  const int beforeThere = holdsCurrent ? shot.currentLine : 0;
  const int afterThere = holdsCurrent ? static_cast<int>(shot.lines.size()) - shot.currentLine - 1 : 0;
  // Alternately one line before and one after, while there is room and a line.
  while (room > 0 && (layout.before < beforeThere || layout.after < afterThere)) {
    if (layout.before < beforeThere && (layout.before <= layout.after || layout.after == afterThere)) {
      ++layout.before;
    } else {
      ++layout.after;
    }
    --room;
  }
  layout.gaps = take(2) == 2;
  layout.hint = take(1) == 1;
  return layout;
}

// The control stack in one row: its innermost frames, as many as fit whole,
// ".." standing for the outer ones left out.
std::string StackRow(const std::vector<DebugFrame>& stack, std::size_t columns) {
  const auto shown = [](const DebugFrame& frame) {
    if (frame.gosub) return " gosub>" + std::to_string(frame.line);
    std::string text = " for ";
    if (frame.variable != 0) {
      text += frame.variable;
    } else {
      text += "@(" + std::to_string(frame.element) + ')';
    }
    return text + " to " + std::to_string(frame.limit) + " step " + std::to_string(frame.step);
  };
  const std::string head = "stack:";
  if (stack.empty()) return head + " empty";
  std::string frames;
  for (std::size_t i = stack.size(); i-- > 0;) {
    std::string next = shown(stack[i]) + frames;
    const std::size_t more = i > 0 ? 3 : 0; // " .."
    if (head.size() + next.size() + more > columns) return head + " .." + frames;
    frames = std::move(next);
  }
  return head + frames;
}

// The stretch of @ in one row, as many elements as fit whole.
std::string ArrayRow(const DebugSnapshot& shot, std::size_t columns) {
  std::string row = "@(" + std::to_string(shot.arrayFirst) + ")..:";
  for (const std::int16_t value : shot.array) {
    const std::string next = ' ' + std::to_string(value);
    if (row.size() + next.size() > columns) break;
    row += next;
  }
  return row;
}

class PanelPainter {
public:
  PanelPainter(CellGrid& grid, int left, int width) : grid_(grid), left_(left), right_(left + width) {}
  int TextColumns() const { return right_ - left_ - 2; }
  // One row of text in the panel's colours from its text column 0 on.
  void Row(int y, std::u16string_view text, Colour fg = kPanelText) const {
    PutUnits(grid_, left_ + 1, y, right_ - 1, text, fg, kPanelColour);
  }
  // A stored line: its breakpoint mark, hits, '>' for the current line, text.
  void Line(int y, const DebugLine& shown, const DebugSnapshot* current) const {
    std::string head = std::to_string(shown.hits);
    head.insert(0, head.size() < 5 ? 5 - head.size() : 0, ' ');
    head += current != nullptr ? '>' : ' ';
    int x = left_ + 1;
    if (shown.breakpoint) grid_.Put(x, y, TermCell{U'*', kBreakpointText, kPanelColour});
    x = PutUnits(grid_, x + 1, y, right_ - 1, Units(head), kPanelText, kPanelColour);
    if (current == nullptr) {
      PutUnits(grid_, x, y, right_ - 1, shown.text, kPanelText, kPanelColour);
      return;
    }
    // The statement about to run inverted.
    const std::u16string_view text = current->lineText;
    const std::size_t begin = current->statementBegin, end = current->statementEnd;
    x = PutUnits(grid_, x, y, right_ - 1, text.substr(0, begin), kPanelText, kPanelColour);
    x = PutUnits(grid_, x, y, right_ - 1, text.substr(begin, end - begin), kPanelColour, kPanelText);
    PutUnits(grid_, x, y, right_ - 1, text.substr(end), kPanelText, kPanelColour);
  }
  // Variable `index` of the 52 (A-Z, then a-z) in its cell: name=value, changed
  // ones yellow.
  void Variable(int y, int column, const DebugSnapshot& shot, int index, int cell) const {
    const bool global = index < kVariableCount;
    const int i = global ? index : index - kVariableCount;
    std::string text(1, static_cast<char>((global ? 'A' : 'a') + i));
    text += '=' + std::to_string(global ? shot.globals[i] : shot.locals[i]);
    const bool changed = global ? shot.globalChanged[i] : shot.localChanged[i];
    PutUnits(grid_, left_ + 1 + column * cell, y, right_ - 1, Units(text), changed ? kChangedText : kPanelText,
             kPanelColour);
  }

private:
  CellGrid& grid_;
  int left_, right_;
};

// The rows of a paused program from row 0 to `keysRow` (not included).
void DrawPaused(const PanelPainter& paint, const DebugSnapshot& shot, int keysRow) {
  const VariableCells cells = LayOutVariables(shot, paint.TextColumns());
  // Globals and locals each start a row of their own.
  const int variableRows = 2 * cells.Rows();
  const PanelRows layout = LayOutRows(shot, keysRow - 1, variableRows);
  int y = 0;
  paint.Row(y++, Units("DEBUG  paused in " + std::to_string(shot.line)));
  if (layout.gaps) ++y;
  for (int i = shot.currentLine - layout.before; i <= shot.currentLine + layout.after; ++i) {
    if (i == shot.currentLine && !layout.current) continue;
    paint.Line(y++, shot.lines[static_cast<std::size_t>(i)], i == shot.currentLine ? &shot : nullptr);
  }
  if (layout.gaps) ++y;
  for (int row = 0; row < layout.variables; ++row, ++y) {
    const int perHalf = cells.Rows();
    const int first = (row < perHalf ? row : row - perHalf) * cells.perRow + (row < perHalf ? 0 : kVariableCount);
    const int end = std::min(first + cells.perRow, row < perHalf ? kVariableCount : 2 * kVariableCount);
    for (int index = first; index < end; ++index) paint.Variable(y, index - first, shot, index, cells.cell);
  }
  const auto columns = static_cast<std::size_t>(std::max(paint.TextColumns(), 0));
  if (layout.stack) paint.Row(y++, Units(StackRow(shot.stack, columns)));
  if (layout.array) paint.Row(y++, Units(ArrayRow(shot, columns)));
  if (layout.hint) paint.Row(y, u"= sets a value: A=5 a=5 @(3)=5");
}

} // namespace

void DrawDebugPanel(CellGrid& grid, int left, int width, int height, const std::optional<DebugSnapshot>& shot,
                    bool atConsolePrompt) {
  const int right = left + width;
  for (int y = 0; y < height; ++y)
    for (int x = left; x < right; ++x) grid.Put(x, y, TermCell{U' ', kPanelText, kPanelColour});
  const PanelPainter paint(grid, left, width);
  const int keysRow = height - 2;
  if (!shot) {
    const bool running = DebugPanelStateOf(std::nullopt, atConsolePrompt) == DebugPanelState::kRunning;
    if (keysRow > 0) paint.Row(0, running ? u"DEBUG  running" : u"DEBUG  not running");
    if (keysRow > 1)
      paint.Row(1, running ? u"F8 pauses at the next statement" : u"F8 pauses the next run at its start");
  } else if (keysRow > 0) {
    DrawPaused(paint, *shot, keysRow);
  }
  if (keysRow >= 0) paint.Row(keysRow, u"F5/c cont F8/s step ^F8/u out");
  if (keysRow + 1 >= 0) paint.Row(keysRow + 1, u"S-F8/o over F9/b break F12 close");
}

} // namespace vz::terminal
