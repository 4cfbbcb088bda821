// The console font: a Japanese Gothic font of pixel size 16, so that the
// full-width glyphs of the console fill their cells. The cell size comes from
// its metrics once and never changes.
#pragma once

#include <QFont>
#include <QString>

namespace vz::shell {

inline constexpr int kConsoleFontPixelSize = 16;

struct ConsoleFont {
  QFont font;
  int cellWidth = 0;  // the widest glyph
  int cellHeight = 0; // the line height
  int ascent = 0;     // baseline offset inside a cell
};

// The first family of the preference list that is installed: the handheld's
// Gothic under either of its names, then IPAGothic, then another fixed-pitch
// family that writes Japanese or Chinese, then the system's fixed-pitch font.
// A proportional Latin family is never chosen.
QString ChooseConsoleFamily();

ConsoleFont LoadConsoleFont();

} // namespace vz::shell
