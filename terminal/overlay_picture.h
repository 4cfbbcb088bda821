// What the face draws over the console and in the terminal's bottom row: the
// soft keys (BREAK ^C on the left half, MENU F10 on the right half), the
// prompt or message line that takes their place, the MENU list and the About
// box, each centred over the console.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/cell_grid.h"

namespace vz::terminal {

enum class MenuCommand { About, New, Open, Save, SaveAs, Run, Exit };

struct MenuEntry {
  MenuCommand command;
  std::u16string_view label;
  char16_t letter; // the lower-case letter that picks it
};
inline constexpr std::array<MenuEntry, 7> kMenuEntries = {{
    {MenuCommand::About, u"About...", u'a'},
    {MenuCommand::New, u"New", u'n'},
    {MenuCommand::Open, u"Open...", u'o'},
    {MenuCommand::Save, u"Save", u's'},
    {MenuCommand::SaveAs, u"Save As...", u's'},
    {MenuCommand::Run, u"Run...", u'r'},
    {MenuCommand::Exit, u"Exit", u'x'},
}};

// The entry a typed letter (either case) picks: the next one after `selected`
// with that letter, round the end; -1 when none has it. `only` says whether it
// is the one entry with that letter.
int EntryForLetter(char16_t letter, int selected, bool& only);

inline constexpr Colour kBarColour = 0x404040;
inline constexpr Colour kKeyColour = 0xC0C0C0;
inline constexpr Colour kKeyText = 0x000000;
inline constexpr Colour kSelectedColour = 0x800000; // dark blue
inline constexpr Colour kSelectedText = 0xFFFFFF;

// Writes text from (x, y) on, wide characters in two columns; returns the
// column after it.
int PutWideText(CellGrid& grid, int x, int y, std::u16string_view text, Colour fg, Colour bg);

// The soft-key row (the bottom row).
void DrawSoftKeys(CellGrid& grid);
// A line in the bottom row instead of the soft keys, with the cell at
// `cursor` units into `text` inverted (none when cursor is npos).
void DrawBottomLine(CellGrid& grid, std::u16string_view label, std::u16string_view text, std::size_t cursor);
// A question in the bottom rows instead of the soft keys: cut into lines at
// blanks as the terminal's width needs, rising from the bottom row, with the
// keys that answer it always whole on the last line.
void DrawQuestion(CellGrid& grid, std::u16string_view question, std::u16string_view keys);
// Text cut into lines of at most `width` terminal columns, at blanks where
// there are any.
std::vector<std::u16string> WrapText(std::u16string_view text, int width);
// The MENU list over the console.
void DrawMenu(CellGrid& grid, int selected);
// A box of lines over the console, the first line its caption.
void DrawBox(CellGrid& grid, std::span<const std::u16string_view> lines);

} // namespace vz::terminal
