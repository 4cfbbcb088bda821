/*
 * Checks how a terminal's colour depth is settled and which escape parameters a text and ground
 * colour become at that depth. The depth comes from a forced setting, the emulator's own word, the
 * terminal's name or the colour count of its terminfo entry; entries for the last are built in
 * memory, parsed directly, then written to a temporary folder and looked up by name. The remaining
 * tests take the depth as given and compare the parameters, the palette entries and one frame of
 * cells with exact expected values.
 */
#include "terminal/colour_depth.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "terminal/frame_writer.h"
#include "terminal/terminfo.h"
#include "tests/support/files.h"

namespace vz::terminal {
namespace {

// A forced depth outranks both other strings: "256" holds the result at Palette256 although the
// emulator says truecolor, and "none" removes colour from an xterm-256color.
TEST(TerminalColours, DepthFromTheEnvironment) {
  struct Case {
    const char *forced, *colorTerm, *term;
    ColourDepth expected;
  } const cases[] = {
      {"", "truecolor", "xterm-256color", ColourDepth::Direct},
      {"", "24bit", "screen", ColourDepth::Direct},
      {"", "", "xterm-256color", ColourDepth::Palette256},
      {"", "", "screen", ColourDepth::Palette256},
      {"", "", "xterm-direct", ColourDepth::Direct},
      {"", "", "linux", ColourDepth::Basic16},
      {"256", "truecolor", "xterm", ColourDepth::Palette256},
      {"24bit", "", "vt100", ColourDepth::Direct},
      {"16", "", "xterm", ColourDepth::Basic16},
      {"none", "", "xterm-256color", ColourDepth::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DetectColourDepth(c.forced, c.colorTerm, c.term), c.expected)
        << c.forced << "/" << c.colorTerm << "/" << c.term;
  }
  // The terminfo entry's colour count, where there is one, rather than the name.
  struct Counted {
    const char *colorTerm, *term;
    int colours;
    ColourDepth expected;
  } const counted[] = {
      {"", "xterm-256color", 8, ColourDepth::Basic8},
      {"", "xterm", 256, ColourDepth::Palette256},
      {"", "linux", 16, ColourDepth::Basic16},
      {"", "xterm", 1 << 24, ColourDepth::Direct},
      {"", "xterm-256color", 0, ColourDepth::None},
      {"", "vt100", 2, ColourDepth::None},
      {"truecolor", "xterm-mono", 0, ColourDepth::Direct}, // the emulator's own word wins
  };
  // A count of 0 is a real answer, not a missing one: it gives None even for xterm-256color, whose
  // name alone gave Palette256 above.
  for (const Counted& c : counted) {
    EXPECT_EQ(DetectColourDepth("", c.colorTerm, c.term, c.colours), c.expected) << c.term << " " << c.colours;
  }
}

// A compiled terminfo entry: the header, names, booleans, then the numbers
// (16 or 32 bits) with `colors` at index 13 (-1 absent), and no strings.
std::vector<std::uint8_t> Entry(bool wide, int numbers, long colours, int names = 6, int booleans = 3) {
  std::vector<std::uint8_t> bytes;
  // Terminfo stores its numbers low byte first, whatever the machine's own order.
  const auto put16 = [&](int value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
  };
  // Six header words: the magic number (octal, telling 32-bit from 16-bit numbers), the size of
  // the names, the counts of booleans and numbers, then two zeros for the strings.
  for (const int value : {wide ? 01036 : 0432, names, booleans, numbers, 0, 0}) put16(value);
  // The size of the names includes their closing zero, so 6 gives five letters and a 0; `names`
  // must be at least 1, or the subtraction wraps to a huge count.
  bytes.insert(bytes.end(), static_cast<std::size_t>(names - 1), 'x');
  bytes.push_back(0);
  bytes.insert(bytes.end(), static_cast<std::size_t>(booleans), 1);
  // Numbers start at an even offset: 12 + 6 + 3 = 21 bytes get one byte of padding, so the first
  // number is at 22.
  if (bytes.size() % 2 != 0) bytes.push_back(0);
  for (int i = 0; i < numbers; ++i) {
    const long value = i == 13 ? colours : -1;
    put16(static_cast<int>(value & 0xFFFF));
    // The high half follows the low one: 1 << 24 is written as 0x0000, then 0x0100, and -1 fills
    // both halves with ones.
    if (wide) put16(static_cast<int>((value >> 16) & 0xFFFF));
  }
  return bytes;
}

TEST(TerminalColours, TheColourCountOfATerminfoEntry) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::optional<int> colours;
  } const cases[] = {
      {"legacy 256", Entry(false, 15, 256), 256},
      {"legacy 8, odd names and booleans", Entry(false, 15, 8, 7, 4), 8},
      {"32-bit direct", Entry(true, 15, 1 << 24), 1 << 24},
      {"no colours", Entry(false, 15, -1), 0},
      {"too few numbers to hold it", Entry(false, 5, 256), 0},
      {"cut short",
       [] {
         auto b = Entry(false, 15, 256);
         // The whole entry is 22 + 15 * 2 = 52 bytes; at 30 only four of the fifteen promised
         // numbers remain.
         b.resize(30);
         return b;
       }(),
       std::nullopt},
      {"not an entry", std::vector<std::uint8_t>(64, 0x41), std::nullopt},
      {"negative sizes",
       [] {
         auto b = Entry(false, 15, 256);
         // The high byte of the names' size: 6 becomes 0x8006, negative as a signed 16-bit value.
         b[3] = 0x80;
         return b;
       }(),
       std::nullopt},
      {"empty", {}, std::nullopt},
  };
  // A sound entry without colours yields 0, while bytes that can't be read as an entry yield
  // nothing, and the two must stay distinct.
  for (const Case& c : cases) EXPECT_EQ(ColoursOfEntry(c.bytes), c.colours) << c.name;

  // Looked up by name in the folders; a name that could leave them is none.
  const vz::testing::TemporaryFolder folder("vz-terminfo");
  std::filesystem::create_directories(folder.Path() / "x");
  // Entries lie in a folder named by their first letter or by its hexadecimal code; 0x79 is 'y'.
  std::filesystem::create_directories(folder.Path() / "79");
  const auto write = [&](const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    // The stream is a temporary, so the file is flushed and closed before any lookup reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  write(folder.Path() / "x" / "xeight", Entry(false, 15, 8));
  write(folder.Path() / "79" / "yhex", Entry(false, 15, 16));
  const TerminfoPlaces places{folder.Path().string(), "", ""};
  EXPECT_EQ(TerminfoColours("xeight", places), 8);
  EXPECT_EQ(TerminfoColours("yhex", places), 16);
  // As a plain path this would reach the xeight file just written, so only a check of the name
  // itself can give nothing here.
  EXPECT_EQ(TerminfoColours("x/../x/xeight", places), std::nullopt);
  EXPECT_EQ(TerminfoColours("..", places), std::nullopt);
  EXPECT_EQ(TerminfoColours("", places), std::nullopt);
  EXPECT_EQ(TerminfoColours("xeight", TerminfoPlaces{"", "", folder.Path().string()}), 8);
  EXPECT_EQ(TerminfoColours("no-such-terminal-anywhere", places), std::nullopt);
}

// Without colour, what stands out by its colours stands out in reverse video,
// and the plane's pixels are drawn or left blank by their lightness.
TEST(TerminalColours, WithoutColourTheCursorIsReverseVideo) {
  std::string out;
  AppendColourParameters(0x000000, 0xFFFFFF, ColourDepth::None, out); // black on white: the console's text
  EXPECT_EQ(out, "0");
  // Parameters are appended, so the earlier "0" would otherwise stay in front.
  out.clear();
  AppendColourParameters(0xFFFFFF, 0x000000, ColourDepth::None, out); // the inverted cursor cell
  EXPECT_EQ(out, "0;7");
  FrameWriter writer(ColourDepth::None);
  CellGrid grid(4, 1, TermCell{U' ', 0x000000, 0xFFFFFF});
  // The text colour fills the upper half of this block and the ground the lower: white over black
  // stays an upper half, black over white becomes a lower half, and white over white a full block.
  grid.At(0, 0) = TermCell{kUpperHalfBlock, 0xFFFFFF, 0x000000};
  grid.At(1, 0) = TermCell{kUpperHalfBlock, 0x000000, 0xFFFFFF};
  grid.At(2, 0) = TermCell{kUpperHalfBlock, 0xFFFFFF, 0xFFFFFF};
  grid.At(3, 0) = TermCell{U'a', 0xFFFFFF, 0x000000};
  const std::string bytes = writer.Update(grid);
  // The three glyphs must be adjacent, with no escape sequence between them.
  EXPECT_NE(bytes.find("\xe2\x96\x80\xe2\x96\x84\xe2\x96\x88"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\x1b[0;7ma"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find("38;"), std::string::npos) << bytes;
}

TEST(TerminalColours, NearestPaletteEntries) {
  struct Case {
    Colour colour; // 0x00BBGGRR
    int entry;
  } const cases[] = {
      {0x000000, 16},
      {0xFFFFFF, 231},
      {0x0000FF, 196}, // pure red
      {0x00FF00, 46},
      {0xFF0000, 21}, // pure green, pure blue
      {0x808080, 244},
      {0x404040, 238},
      {0xC0C0C0, 250},                     // grays from the ramp
      {0x5F87AF, 16 + 36 * 3 + 6 * 2 + 1}, // cube levels 175, 135, 95 in r, g, b
  };
  // Black and white map to the cube's corners, 16 and 231, not to the first sixteen entries. Gray
  // 0x40 is 64, nearest to the ramp's 68 at 232 + 6 = 238.
  for (const Case& c : cases) EXPECT_EQ(NearestPaletteEntry(c.colour), c.entry) << std::hex << c.colour;
}

TEST(TerminalColours, ParametersAtEachDepth) {
  struct Case {
    ColourDepth depth;
    const char* expected;
  } const cases[] = {
      {ColourDepth::Direct, "38;2;255;128;0;48;2;0;0;255"},
      {ColourDepth::Palette256, "38;5;208;48;5;21"},
      {ColourDepth::Basic16, "33;44"},
      {ColourDepth::Basic8, "33;44"},
      {ColourDepth::None, "0;7"}, // the lighter text shown reversed
  };
  for (const Case& c : cases) {
    std::string out;
    // Red is the low byte, so 0x0080FF is 255, 128, 0; its nearest cube levels 255, 135, 0 give 16
    // + 36 * 5 + 6 * 2 = 208.
    AppendColourParameters(0x0080FF, 0xFF0000, c.depth, out); // orange on blue
    EXPECT_EQ(out, c.expected);
  }
  std::string eight, sixteen;
  AppendColourParameters(0x0000FF, 0xFFFFFF, ColourDepth::Basic8, eight); // bright red on white
  AppendColourParameters(0x0000FF, 0xFFFFFF, ColourDepth::Basic16, sixteen);
  EXPECT_EQ(eight, "31;47"); // no bright colours where the terminal has 8
  EXPECT_EQ(sixteen, "91;107");
}

} // namespace
} // namespace vz::terminal
