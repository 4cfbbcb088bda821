/*
 * Verifies the frame writer by running its output through a small model of a terminal and
 * comparing the resulting grid with the one that was asked for. The writer remembers the last
 * frame and sends differences, so within a test the same writer and the same model must see the
 * frames in order. Some tests also look at the raw bytes, to show that unchanged cells cost
 * nothing and that control characters do not get through.
 */
#include "terminal/frame_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/utf8.h"

namespace vz::terminal {
namespace {

constexpr Colour kFg = 0x000000;
constexpr Colour kBg = 0xFFFFFF;

// A tiny terminal that carries out the writer's bytes: the cursor moves of
// CSI H and CSI C, colours of CSI m, and characters (wide ones take two cells).
// Enough to check that the bytes really produce the grid.
class ModelTerminal {
public:
  // The cells start with a character and colours that the test frames do not use, so a cell that
  // neither the clear nor a glyph reached shows up as a difference.
  ModelTerminal(int width, int height) : grid_(width, height, TermCell{U'?', 1, 1}) {}
  void Run(const std::string& bytes) {
    const std::u16string units = DecodeUtf8(bytes);
    for (std::size_t i = 0; i < units.size(); ++i) {
      if (units[i] == 0x1b && i + 1 < units.size() && units[i + 1] == u'[') {
        std::string params;
        // Skips ESC and the bracket, then gathers parameters up to the final byte, which lies in
        // 0x40 to 0x7E. The index is left on that byte and the loop's own increment steps past it.
        i += 2;
        while (i < units.size() && (units[i] < 0x40 || units[i] > 0x7E)) params += static_cast<char>(units[i++]);
        Csi(params, static_cast<char>(units[i]));
        continue;
      }
      char32_t ch = units[i];
      // Joins a surrogate pair into one character: D83D DE00 becomes 0x10000 + (0x3D << 10) +
      // 0x200 = 0x1F600.
      if (ch >= 0xD800 && ch <= 0xDBFF) ch = 0x10000 + ((ch - 0xD800) << 10) + (units[++i] - 0xDC00);
      // As terminals do: writing over half of a wide glyph blanks its other half.
      for (const int at : {x_, x_ + (ColumnsOf(ch) == 2 ? 1 : 0)}) {
        if (!grid_.Inside(at, y_)) continue;
        // Overwriting a tail orphans the head to its left; the next check handles the reverse, a
        // head overwritten while its tail remains to the right.
        if (grid_.At(at, y_).ch == kWideTail && at > 0) grid_.At(at - 1, y_).ch = U' ';
        if (grid_.At(at, y_).ch != kWideTail && grid_.Inside(at + 1, y_) && grid_.At(at + 1, y_).ch == kWideTail) {
          grid_.At(at + 1, y_).ch = U' ';
        }
      }
      grid_.Put(x_, y_, TermCell{ch, fg_, bg_});
      if (ColumnsOf(ch) == 2) grid_.Put(x_ + 1, y_, TermCell{kWideTail, fg_, bg_});
      // There is no wrapping at the right edge: the column simply runs on, so the writer has to
      // send a cursor move before it writes in another row.
      x_ += ColumnsOf(ch) == 2 ? 2 : 1;
    }
  }
  const CellGrid& Grid() const { return grid_; }

private:
  // The added semicolon flushes the last parameter, and an empty one counts as 0, so n has at
  // least one element. Sequences not handled here, such as the reset CSI 0 m, change nothing.
  void Csi(const std::string& params, char final) {
    std::vector<int> n;
    std::string part;
    for (const char c : params + ";") {
      if (c == ';') {
        n.push_back(part.empty() ? 0 : std::stoi(part));
        part.clear();
      } else {
        part += c;
      }
    }
    if (final == 'H') {
      // Positions on the wire count from 1, and a missing or zero value means 1: "2;5" puts the
      // cursor at x 4, y 1.
      y_ = (n.size() > 0 && n[0] > 0 ? n[0] : 1) - 1;
      x_ = (n.size() > 1 && n[1] > 0 ? n[1] : 1) - 1;
    } else if (final == 'C') {
      x_ += n[0] > 0 ? n[0] : 1;
    } else if (final == 'J') {
      for (int y = 0; y < grid_.Height(); ++y)
        for (int x = 0; x < grid_.Width(); ++x) grid_.At(x, y) = TermCell{U' ', 0xFFFFFF, 0};
    } else if (final == 'm' && n.size() == 10 && n[0] == 38) {
      // Expects the direct-colour form 38;2;r;g;b;48;2;r;g;b, which has ten values. This is why
      // the tests that run the model use ColourDepth::Direct.
      fg_ = static_cast<Colour>(n[2] | n[3] << 8 | n[4] << 16);
      bg_ = static_cast<Colour>(n[7] | n[8] << 8 | n[9] << 16);
    }
  }
  CellGrid grid_;
  int x_ = 0, y_ = 0;
  Colour fg_ = 0xFFFFFF, bg_ = 0;
};

CellGrid Text(std::u32string_view rows0, std::u32string_view rows1) {
  CellGrid grid(6, 2, TermCell{U' ', kFg, kBg});
  grid.PutText(0, 0, rows0, kFg, kBg);
  grid.PutText(0, 1, rows1, kFg, kBg);
  return grid;
}

TEST(TerminalFrameWriter, TheBytesMakeTheGridAndOnlyChangedCellsAreWritten) {
  FrameWriter writer(ColourDepth::Direct);
  ModelTerminal terminal(6, 2);
  CellGrid first = Text(U"abcdef", U"ghijkl");
  const std::string full = writer.Update(first);
  EXPECT_EQ(full.rfind("\x1b[0m\x1b[2J", 0), 0u) << "the first frame clears the terminal";
  terminal.Run(full);
  EXPECT_EQ(terminal.Grid(), first);

  EXPECT_EQ(writer.Update(first), "") << "an unchanged frame writes nothing";

  CellGrid second = first;
  second.At(4, 1) = TermCell{U'X', kFg, kBg};
  const std::string change = writer.Update(second);
  EXPECT_EQ(change, "\x1b[2;5H\x1b[38;2;0;0;0;48;2;255;255;255mX") << "one cell: a move, its colours, the character";
  terminal.Run(change);
  EXPECT_EQ(terminal.Grid(), second);

  CellGrid third = second;
  // The changed cells at columns 1 and 3 have an unchanged one between them, so the writer must
  // get across the gap correctly.
  third.At(1, 0).bg = 0x0000FF; // only a colour changes
  third.At(3, 0).ch = U'Z';
  terminal.Run(writer.Update(third));
  EXPECT_EQ(terminal.Grid(), third);
}

TEST(TerminalFrameWriter, WideGlyphsAndTheirTails) {
  FrameWriter writer(ColourDepth::Direct);
  ModelTerminal terminal(6, 2);
  CellGrid grid(6, 2, TermCell{U' ', kFg, kBg});
  // A wide glyph is valid in the grid only as a head with its tail in the next column, so both are
  // set together.
  const auto wide = [&grid](int x, int y, char32_t ch) {
    grid.At(x, y) = TermCell{ch, kFg, kBg};
    grid.At(x + 1, y) = TermCell{kWideTail, kFg, kBg};
  };
  wide(0, 0, U'\uFF21');
  wide(2, 0, U'\uFF22');
  wide(4, 1, U'\u3042');
  terminal.Run(writer.Update(grid));
  EXPECT_EQ(terminal.Grid(), grid);

  // A wide glyph replaced by two narrow ones, and a narrow one by a wide one.
  grid.At(2, 0) = TermCell{U'x', kFg, kBg};
  grid.At(3, 0) = TermCell{U' ', kFg, kBg};
  wide(0, 1, U'\uFF23');
  terminal.Run(writer.Update(grid));
  EXPECT_EQ(terminal.Grid(), grid);

  // A colour change of the tail alone rewrites the glyph.
  grid.At(1, 0).bg = 0x00FF00;
  grid.At(0, 0).bg = 0x00FF00;
  const std::string bytes = writer.Update(grid);
  // These bytes are U+FF21 in UTF-8; a terminal cannot recolour a cell without the character being
  // sent again.
  EXPECT_NE(bytes.find("\xef\xbc\xa1"), std::string::npos);
  terminal.Run(bytes);
  EXPECT_EQ(terminal.Grid(), grid);
}

TEST(TerminalFrameWriter, HalvesOfWideGlyphsDrawnOverShowBlanks) {
  FrameWriter writer(ColourDepth::Direct);
  ModelTerminal terminal(6, 1);
  CellGrid grid(6, 1, TermCell{U' ', kFg, kBg});
  for (int x = 0; x < 6; x += 2) {
    grid.At(x, 0) = TermCell{U'\uFF21', kFg, kBg};
    grid.At(x + 1, 0) = TermCell{kWideTail, kFg, kBg};
  }
  terminal.Run(writer.Update(grid));
  // A box edge over the first glyph's left half and over the last one's right half.
  grid.At(0, 0) = TermCell{U'|', kFg, kBg};
  grid.At(5, 0) = TermCell{U'|', kFg, kBg};
  terminal.Run(writer.Update(grid));
  // The tail left at column 1 and the head left at column 4 have lost their partners and must
  // appear as blanks, while the untouched middle glyph stays whole. Only characters are compared
  // with this list, because the source grid still holds the orphaned halves.
  const char32_t shown[] = {U'|', U' ', U'\uFF21', kWideTail, U' ', U'|'};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(terminal.Grid().At(x, 0).ch, shown[x]) << "column " << x;
}

TEST(TerminalFrameWriter, AResizeOrAnInvalidationRedrawsEverything) {
  FrameWriter writer(ColourDepth::Palette256);
  const CellGrid grid = Text(U"abcdef", U"ghijkl");
  writer.Update(grid);
  writer.Invalidate();
  const std::string again = writer.Update(grid);
  EXPECT_NE(again.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(again.find("abcdef"), std::string::npos);
  const CellGrid larger(7, 2, TermCell{U' ', kFg, kBg});
  EXPECT_NE(writer.Update(larger).find("\x1b[2J"), std::string::npos);
  // Control characters in a cell are never sent to the terminal.
  CellGrid control = larger;
  control.At(0, 0).ch = U'\x1b';
  control.At(1, 0).ch = U'\x9b';
  const std::string bytes = writer.Update(control);
  // The two changed cells are neighbours with equal colours, so one move and one colour sequence
  // are enough. After the first 'm', an ESC could only have come from a cell.
  EXPECT_EQ(bytes.find('\x1b', bytes.find('m')), std::string::npos);
  // U+009B is the one-character form of CSI, which is C2 9B in UTF-8.
  EXPECT_EQ(bytes.find("\xc2\x9b"), std::string::npos);
}

} // namespace
} // namespace vz::terminal
