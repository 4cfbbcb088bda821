// The terminal's debug panel: a column of text cells, beside the console when
// the terminal is wide enough, else over its right part. Paused, it shows the
// line about to run with that statement inverted, the lines around it with their
// breakpoints and hit counts, the variables (those changed since the stop before
// in yellow), the control stack, a stretch of @ and the keys; else only whether
// a program runs (not at the console's own line request) and the keys. Its
// words are the short forms of the other faces' (control/debug_texts.h), as
// 40 columns hold them. Whatever it shows fits its rows and columns: the
// lines around the current one and the blank rows give way first, and the
// stack and @ show only what fits whole in a row.
#pragma once

#include <optional>

#include "control/debugger.h"
#include "terminal/cell_grid.h"

namespace vz::terminal {

inline constexpr int kDebugPanelColumns = 40;
// The lines around the current one, and the elements of @ asked for (the
// picture shows as many as fit).
inline constexpr int kDebugLinesBefore = 3, kDebugLinesAfter = 4, kDebugElements = 8;

inline constexpr Colour kPanelColour = 0x202020;
inline constexpr Colour kPanelText = 0xE0E0E0;
inline constexpr Colour kChangedText = 0x00FFFF;    // yellow (0xBBGGRR)
inline constexpr Colour kBreakpointText = 0x0000FF; // red

// Draws the panel into columns left..left+width-1, rows 0..height-1 of grid;
// `atConsolePrompt`: the console's own line is asked for.
void DrawDebugPanel(CellGrid& grid, int left, int width, int height, const std::optional<DebugSnapshot>& shot,
                    bool atConsolePrompt);

} // namespace vz::terminal
