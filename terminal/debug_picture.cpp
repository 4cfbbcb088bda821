#include "terminal/debug_picture.h"

#include <string>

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

} // namespace

void DrawDebugPanel(CellGrid& grid, int left, int width, int height, const std::optional<DebugSnapshot>& shot) {
  const int right = left + width;
  for (int y = 0; y < height; ++y)
    for (int x = left; x < right; ++x) grid.Put(x, y, TermCell{U' ', kPanelText, kPanelColour});
  int y = 0;
  const auto line = [&](std::u16string_view text, Colour fg = kPanelText) {
    if (y < height) PutUnits(grid, left + 1, y, right - 1, text, fg, kPanelColour);
    ++y;
  };
  const int keysRow = height - 2;
  if (!shot) {
    line(u"DEBUG  running");
    line(u"F8 pauses at the next statement");
  } else {
    line(Units("DEBUG  paused in " + std::to_string(shot->line)));
    ++y;
    for (int i = 0; i < static_cast<int>(shot->lines.size()) && y < keysRow; ++i, ++y) {
      const DebugLine& shown = shot->lines[i];
      std::string head = std::to_string(shown.hits);
      head.insert(0, head.size() < 5 ? 5 - head.size() : 0, ' ');
      head += i == shot->currentLine ? '>' : ' ';
      int x = left + 1;
      if (shown.breakpoint) grid.Put(x, y, TermCell{U'*', kBreakpointText, kPanelColour});
      x = PutUnits(grid, x + 1, y, right - 1, Units(head), kPanelText, kPanelColour);
      if (i != shot->currentLine) {
        PutUnits(grid, x, y, right - 1, shown.text, kPanelText, kPanelColour);
        continue;
      }
      // The statement about to run inverted.
      const std::u16string_view text = shot->lineText;
      x = PutUnits(grid, x, y, right - 1, text.substr(0, shot->statementBegin), kPanelText, kPanelColour);
      x = PutUnits(grid, x, y, right - 1, text.substr(shot->statementBegin, shot->statementEnd - shot->statementBegin),
                   kPanelColour, kPanelText);
      PutUnits(grid, x, y, right - 1, text.substr(shot->statementEnd), kPanelText, kPanelColour);
    }
    ++y;
    // The variables, as many to a row as fit: name=value, changed ones yellow.
    const auto variables = [&](char first, const std::array<std::int16_t, kVariableCount>& values,
                               const std::array<bool, kVariableCount>& changed) {
      constexpr int kCell = 9; // "A=-32768 "
      const int perRow = std::max(1, (width - 2) / kCell);
      for (int i = 0; i < kVariableCount && y < keysRow; i += perRow, ++y) {
        for (int j = i; j < i + perRow && j < kVariableCount; ++j) {
          std::string cell(1, static_cast<char>(first + j));
          cell += '=';
          cell += std::to_string(values[j]);
          PutUnits(grid, left + 1 + (j - i) * kCell, y, right - 1, Units(cell), changed[j] ? kChangedText : kPanelText,
                   kPanelColour);
        }
      }
    };
    variables('A', shot->globals, shot->globalChanged);
    variables('a', shot->locals, shot->localChanged);
    if (y < keysRow) {
      std::string stack = "stack:";
      for (const DebugFrame& frame : shot->stack) {
        if (frame.gosub) {
          stack += " gosub>" + std::to_string(frame.line);
        } else {
          stack += " for ";
          if (frame.variable != 0) {
            stack += frame.variable;
          } else {
            stack += "@(";
            stack += std::to_string(frame.element);
            stack += ')';
          }
          stack += " to " + std::to_string(frame.limit) + " step " + std::to_string(frame.step);
        }
      }
      if (shot->stack.empty()) stack += " empty";
      line(Units(stack));
    }
    if (y < keysRow) {
      std::string elements = "@(" + std::to_string(shot->arrayFirst) + ")..:";
      for (const std::int16_t value : shot->array) {
        elements += ' ';
        elements += std::to_string(value);
      }
      line(Units(elements));
    }
    if (y < keysRow) line(u"= sets a value: A=5 a=5 @(3)=5");
  }
  y = keysRow;
  line(u"F5/c cont F8/s step ^F8/u out");
  line(u"S-F8/o over F9/b break F12 close");
}

} // namespace vz::terminal
