// The terminal face end to end: `voroveze --tty` in a pseudo-terminal, its screen
// read through the terminal emulator. Where a case is about the console's text,
// the screen expected after each step is the one the headless face shows for the
// same keys (`--batch --screen` drives the same core and line editor), so the
// face is checked cell for cell against it; the cases add what the headless face
// cannot show: colours, the plane's blocks, keys, the menu, resizing, signals and
// the terminal left behind.
//
//   terminal_face_tests VOROVEZE_BINARY EXAMPLES_FOLDER [gtest options]
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/glyph.h"
#include "tests/support/child_run.h"
#include "tests/support/files.h"
#include "tests/support/sixel_reader.h"
#include "tests/terminal/pty_terminal.h"

namespace {

namespace fs = std::filesystem;
using vz::pty::Cell;
using vz::pty::Key;
using vz::pty::Millis;
using vz::pty::Position;
using vz::pty::PtyTerminal;
using vz::pty::Rgb;

std::string binary;
fs::path examples;

constexpr int kConsoleSize = 20; // the console at start-up: 20 x 20 cells
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kGray{128, 128, 128};

// Keys in the cases' text: "{up}", "{down}", "{left}", "{right}", "{enter}", "{bs}";
// everything else is typed as it stands.
struct Step {
  std::string text;       // typed characters
  std::optional<Key> key; // or one key
};

std::vector<Step> ParseKeys(const std::string& keys) {
  static const std::pair<const char*, Key> names[] = {{"{up}", Key::Up},       {"{down}", Key::Down},
                                                      {"{left}", Key::Left},   {"{right}", Key::Right},
                                                      {"{enter}", Key::Enter}, {"{bs}", Key::Backspace}};
  std::vector<Step> steps;
  std::size_t at = 0;
  while (at < keys.size()) {
    bool named = false;
    for (const auto& [name, key] : names) {
      if (keys.compare(at, std::strlen(name), name) == 0) {
        steps.push_back({"", key});
        at += std::strlen(name);
        named = true;
        break;
      }
    }
    if (named) continue;
    if (steps.empty() || steps.back().key) steps.push_back({"", std::nullopt});
    steps.back().text.push_back(keys[at++]);
  }
  return steps;
}

// The same keys as the headless face reads them from standard input.
std::string BatchInput(const std::string& keys) {
  std::string input;
  for (const Step& step : ParseKeys(keys)) {
    if (!step.key) {
      input += step.text;
      continue;
    }
    switch (*step.key) {
    case Key::Up: input += "\x1b[A"; break;
    case Key::Down: input += "\x1b[B"; break;
    case Key::Right: input += "\x1b[C"; break;
    case Key::Left: input += "\x1b[D"; break;
    case Key::Enter: input += "\n"; break;
    case Key::Backspace: input += "\b"; break;
    default: break;
    }
  }
  return input;
}

// The screen the headless face ends with after these keys: one string per row,
// trailing blanks removed.
std::vector<std::string> HeadlessScreen(const std::string& keys) {
  const vz::testing::TemporaryFolder folder("vz-face-headless");
  vz::testing::ChildRun run;
  run.argv = {binary, "--batch", "--screen"};
  run.folder = folder.Path();
  run.input = BatchInput(keys);
  const vz::testing::RunResult result = vz::testing::RunChild(run);
  EXPECT_TRUE(result.failure.empty()) << result.failure;
  std::vector<std::string> rows;
  std::size_t start = 0;
  while (start < result.output.size()) {
    const std::size_t end = result.output.find('\n', start);
    rows.push_back(result.output.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return rows;
}

// The console cell where the headless face's cursor stands after these keys,
// found as the first cell that one more typed character changes; none when that
// character changes nothing (a full line takes no more).
std::optional<std::pair<int, int>> HeadlessCursor(const std::string& keys, std::vector<std::string> screen) {
  std::vector<std::string> typed = HeadlessScreen(keys + "@");
  screen.resize(kConsoleSize);
  typed.resize(kConsoleSize);
  for (int row = 0; row < kConsoleSize; ++row) {
    std::string before = screen[row];
    std::string after = typed[row];
    before.resize(kConsoleSize, ' ');
    after.resize(kConsoleSize, ' ');
    for (int column = 0; column < kConsoleSize; ++column) {
      if (before[column] != after[column]) return std::pair{column, row};
    }
  }
  return std::nullopt;
}

std::string Joined(const std::vector<std::string>& rows) {
  std::string text;
  for (std::size_t i = 0; i < rows.size(); ++i) text += std::to_string(i) + "|" + rows[i] + "\n";
  return text;
}

// voroveze --tty in a terminal, with the console found on the screen.
class Face {
public:
  explicit Face(int rows = 24, int columns = 80, std::string colorTerm = "truecolor",
                std::optional<unsigned long long> addressSpaceLimit = std::nullopt, std::string term = "xterm-256color",
                std::vector<std::string> arguments = {}) {
    vz::pty::Launch launch;
    launch.argv = {binary, "--tty"};
    launch.argv.insert(launch.argv.end(), arguments.begin(), arguments.end());
    launch.folder = folder_.Path();
    launch.rows = rows;
    launch.columns = columns;
    launch.addressSpaceLimit = addressSpaceLimit;
    launch.environment = {{"TERM", term}, {"LANG", "C.UTF-8"}};
    launch.environment.emplace_back("COLORTERM", colorTerm.empty() ? std::nullopt : std::optional(colorTerm));
    std::string error;
    started_ = terminal_.Start(launch, &error);
    EXPECT_TRUE(started_) << error;
  }

  PtyTerminal& Terminal() { return terminal_; }
  const fs::path& Folder() const { return folder_.Path(); }

  // Waits for the banner and takes the console's place from it: console cell
  // (0, 0) is where the banner starts.
  bool WaitForConsole(Millis timeout = Millis(10000)) {
    if (!started_) return false;
    const bool found =
        terminal_.WaitUntil([&] { return (origin_ = FindConsoleText("VoroveZE Ver 0.01")).has_value(); }, timeout);
    return found && terminal_.WaitUntil([&] { return ConsoleRow(1) == "OK"; }, timeout);
  }
  Position Origin() const { return origin_.value_or(Position{}); }

  // The terminal cell that shows the left half of console cell (column, row).
  Position TerminalCellOf(int column, int row) const { return {Origin().row + row, Origin().column + 2 * column}; }

  // The character of a console cell as shown (full-width forms read as ASCII).
  std::string ConsoleChar(int column, int row) const {
    const Position at = TerminalCellOf(column, row);
    return Folded(terminal_.CellAt(at.row, at.column).text);
  }

  // A cell's text as the console's stored character: the glyph the console shows
  // for a printable ASCII character read back as that character, an empty cell
  // as a blank; any other text as it stands.
  static std::string Folded(const std::string& text) {
    if (text.empty()) return " ";
    char32_t code = 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (text.size() == 1) {
      code = byte(0);
    } else if (text.size() == 2 && (byte(0) & 0xE0) == 0xC0) {
      code = ((byte(0) & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
    } else if (text.size() == 3 && (byte(0) & 0xF0) == 0xE0) {
      code = ((byte(0) & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
    } else {
      return text;
    }
    for (char16_t ch = 0x20; ch <= 0x7E; ++ch) {
      if (vz::MapGlyph(ch) == code) return std::string(1, static_cast<char>(ch));
    }
    if (code >= 0xFF01 && code <= 0xFF5E) return std::string(1, static_cast<char>(code - 0xFEE0));
    return text;
  }
  std::string ConsoleRow(int row) const {
    std::string text;
    for (int column = 0; column < kConsoleSize; ++column) text += ConsoleChar(column, row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  std::vector<std::string> ConsoleRows() const {
    std::vector<std::string> rows;
    for (int row = 0; row < kConsoleSize; ++row) rows.push_back(ConsoleRow(row));
    return rows;
  }
  Cell ConsoleCell(int column, int row) const {
    const Position at = TerminalCellOf(column, row);
    return terminal_.CellAt(at.row, at.column);
  }

  // Console text that starts at a terminal cell, one console cell (two terminal
  // columns) per character, whether the face draws full-width forms or ASCII.
  std::optional<Position> FindConsoleText(std::string_view text) const {
    for (int row = 0; row < terminal_.Rows(); ++row) {
      for (int column = 0; column + 2 * static_cast<int>(text.size()) - 1 <= terminal_.Columns(); ++column) {
        bool match = true;
        for (std::size_t i = 0; i < text.size() && match; ++i) {
          const std::string shown = Folded(terminal_.CellAt(row, column + 2 * static_cast<int>(i)).text);
          match = shown.size() == 1 && shown[0] == text[i];
        }
        if (match) return Position{row, column};
      }
    }
    return std::nullopt;
  }

  bool WaitForConsoleText(std::string_view text, Millis timeout = Millis(5000)) {
    return terminal_.WaitUntil([&] { return FindConsoleText(text).has_value(); }, timeout);
  }
  // Waits until a console row holds exactly this text.
  bool WaitForConsoleRow(const std::string& text, Millis timeout = Millis(5000)) {
    return terminal_.WaitUntil(
        [&] {
          const std::vector<std::string> rows = ConsoleRows();
          return std::find(rows.begin(), rows.end(), text) != rows.end();
        },
        timeout);
  }

  void Type(const std::string& keys) {
    for (const Step& step : ParseKeys(keys)) {
      if (step.key) {
        terminal_.Press(*step.key);
      } else {
        terminal_.Send(step.text);
      }
    }
  }

  // Types the keys one line at a time: after each Enter it waits until the
  // console shows what the headless face shows after the same keys.
  ::testing::AssertionResult TypeMatchingHeadless(const std::string& keys) {
    std::string done;
    std::size_t at = 0;
    while (at < keys.size()) {
      std::size_t end = keys.find("{enter}", at);
      end = end == std::string::npos ? keys.size() : end + 7;
      const std::string part = keys.substr(at, end - at);
      at = end;
      done += part;
      Type(part);
      std::vector<std::string> expected = HeadlessScreen(done);
      expected.resize(kConsoleSize);
      // After Enter the keys that follow must wait for the next line request:
      // keys that come while the line is being carried out, later than a
      // moment after Enter, are not typed ahead. The request shows as the
      // blinking cursor at the cell where the headless face has its cursor.
      std::optional<std::pair<int, int>> cursor;
      if (part.ends_with("{enter}")) cursor = HeadlessCursor(done, expected);
      const auto asking = [&] {
        if (!cursor) return true;
        return ConsoleCell(cursor->first, cursor->second).ShownBackground() == kBlack;
      };
      if (!terminal_.WaitUntil([&] { return ConsoleRows() == expected && asking(); }, Millis(10000))) {
        return ::testing::AssertionFailure()
               << "after the keys " << done << "\nexpected (headless):\n"
               << (cursor ? "with the cursor shown at column " + std::to_string(cursor->first) + ", row " +
                                std::to_string(cursor->second) + "\n"
                          : std::string())
               << Joined(expected) << "shown:\n"
               << Joined(ConsoleRows()) << "terminal:\n"
               << terminal_.ScreenText();
      }
    }
    return ::testing::AssertionSuccess();
  }

  // Waits until the blink shows the cursor (the cell inverted) at a console cell.
  bool WaitForCursorAt(int column, int row, Millis timeout = Millis(3000)) {
    return terminal_.WaitUntil([&] { return ConsoleCell(column, row).ShownBackground() == kBlack; }, timeout);
  }

private:
  vz::testing::TemporaryFolder folder_{"vz-face"};
  PtyTerminal terminal_;
  bool started_ = false;
  std::optional<Position> origin_;
};

// Whether the face's process still runs, or how it ended, for a failure message:
// a face that ended before it showed anything could not be started in the terminal.
std::string ProcessState(PtyTerminal& terminal) {
  if (terminal.Running()) return "voroveze --tty still runs";
  const std::optional<int> status = terminal.WaitExit(Millis(0));
  if (!status) return "voroveze --tty was not started";
  if (WIFEXITED(*status)) return "voroveze --tty ended with status " + std::to_string(WEXITSTATUS(*status));
  return "voroveze --tty ended by signal " + std::to_string(WTERMSIG(*status));
}

#define START_FACE(face)                                                          \
  ASSERT_TRUE((face).WaitForConsole()) << ProcessState((face).Terminal()) << "\n" \
                                       << (face).Terminal().ScreenText() << "\n"  \
                                       << (face).Terminal().Output().substr(0, 2000)

// --- editing on the screen ------------------------------------------------------

struct EditCase {
  const char* name;
  const char* keys;
  // Rows of the console checked on top of the comparison with the headless face.
  std::vector<std::pair<int, const char*>> rows;
};
void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

const EditCase kEditCases[] = {
    // A listed line corrected where it stands: Up to it, Right to the quote's
    // inside, an insertion, Enter, then a run shows the changed line.
    {"listedLineEditedInPlace",
     "10 print \"ab\"{enter}list{enter}{up}{right}{right}{right}{right}{right}{right}{right}{right}{right}{right}"
     "x{enter}{down}run{enter}",
     {{4, "10 print \"xab\""}, {6, "run"}, {7, "xab"}, {8, "OK"}}},
    // A line that grows past its row takes the row below: "ab" printed there is
    // lost, and Enter hands in the joined line.
    {"rowBelowTakenOver",
     "cls{enter}print \"ab\"{enter}{up}{up}{up}{right}{right}{right}{right}{right}{right}{right}{right}"
     "cdefghijkl",
     {{0, "print \"acdefghijklb\""}, {1, ""}}},
    {"takenOverLineRunsWhole",
     "cls{enter}print \"ab\"{enter}{up}{up}{up}{right}{right}{right}{right}{right}{right}{right}{right}"
     "cdefghijkl{enter}",
     {{2, "acdefghijklb"}}},
    // Backspace at the start of a row joins it to the row above.
    {"backspaceJoinsRows", "cls{enter}{down}{down}abc{left}{left}{left}{bs}", {{1, "                   a"}, {2, "bc"}}},
    {"clsAndLocate", "cls:locate 5,3:print \"at\";:locate 0,7:print \"row7\"{enter}", {{3, "     at"}, {7, "row7"}}},
};

class EditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditTest, TheConsoleShowsWhatTheCoreHolds) {
  const EditCase& c = GetParam();
  Face face;
  START_FACE(face);
  ASSERT_TRUE(face.TypeMatchingHeadless(c.keys));
  for (const auto& [row, text] : c.rows) EXPECT_EQ(face.ConsoleRow(row), text) << "row " << row;
}

INSTANTIATE_TEST_SUITE_P(Editing, EditTest, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Editing, TheCursorStandsWhereTheKeysMovedIt) {
  Face face;
  START_FACE(face);
  ASSERT_TRUE(face.TypeMatchingHeadless("10 print \"ab\"{enter}list{enter}"));
  face.Type("{up}{right}{right}{right}");
  EXPECT_TRUE(face.WaitForCursorAt(3, 4)) << face.Terminal().ScreenText();
}

// A line of 299 units hands in its first 255: the program line stored is the
// 255 units that end with the closing quote, as the saved file shows.
TEST(Editing, ALongLineHandsInItsFirst255Units) {
  Face face;
  START_FACE(face);
  const std::string stored = "10 print \"" + std::string(244, 'x') + "\"";
  ASSERT_EQ(stored.size(), 255u);
  std::string typed = stored + ":print \"cut\"";
  // 299 units: the line fills rows 2..16 but the last cell of row 16, so row 17
  // does not join it. The answer ends in row 14, and Enter leaves the cursor on
  // row 15.
  typed += std::string(299 - typed.size(), 'y');
  ASSERT_TRUE(face.TypeMatchingHeadless(typed + "{enter}{down}{down}save \"long.qm\"{enter}"));
  // The save shows nothing: the file itself says when it is done (it is written
  // beside and renamed into place).
  const fs::path file = face.Folder() / "long.qm";
  ASSERT_TRUE(face.Terminal().WaitUntil([&] { return fs::exists(file); })) << face.Terminal().ScreenText();
  // UTF-16LE with its mark; the ASCII units are every other byte.
  const std::string bytes = vz::testing::ReadBytes(file);
  std::string text;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) text.push_back(bytes[i]);
  EXPECT_EQ(text, stored + "\r\n");
}

// --- colours and the plane ---------------------------------------------------------

// The colour forms a terminal gets, from what it says of itself. Red on blue and
// black on white are exact in the 256-colour palette; the 16 basic colours are
// each terminal's own, so there only the nearest hue is checked.
struct ColourCase {
  const char* name;
  const char* term;
  const char* colorTerm;              // "" leaves COLORTERM unset
  std::vector<const char*> forbidden; // SGR forms the terminal must not get
  bool exact;
};
void PrintTo(const ColourCase& c, std::ostream* out) { *out << c.name; }

const ColourCase kColourCases[] = {
    {"direct", "xterm-256color", "truecolor", {"38;5;", "48;5;"}, true},
    {"palette256", "xterm-256color", "", {"38;2;", "48;2;"}, true},
    {"basic16", "linux", "", {"38;2;", "48;2;", "38;5;", "48;5;"}, false},
};

class ColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourTest, TextHasTheConsoleColoursInTheTerminalsForm) {
  const ColourCase& c = GetParam();
  Face face(24, 80, c.colorTerm, std::nullopt, c.term);
  START_FACE(face);
  face.Type("cls:fcolor 255,0,0:bcolor 0,0,255:print \"r\";:fcolor 0,0,0:bcolor 255,255,255{enter}");
  ASSERT_TRUE(face.Terminal().WaitUntil([&] { return face.ConsoleChar(0, 0) == "r"; }));
  const Cell red = face.ConsoleCell(0, 0);
  if (c.exact) {
    EXPECT_EQ(ToString(red.ShownForeground()), ToString(Rgb{255, 0, 0}));
    EXPECT_EQ(ToString(red.ShownBackground()), ToString(Rgb{0, 0, 255}));
    EXPECT_EQ(ToString(face.ConsoleCell(5, 5).ShownBackground()), ToString(kWhite));
  } else {
    const Rgb fg = red.ShownForeground(), bg = red.ShownBackground();
    EXPECT_TRUE(fg.r > 2 * fg.g && fg.r > 2 * fg.b) << "not red: " << ToString(fg);
    EXPECT_TRUE(bg.b > 2 * bg.r && bg.b > 2 * bg.g) << "not blue: " << ToString(bg);
  }
  for (const char* form : c.forbidden) {
    EXPECT_EQ(face.Terminal().Output().find(form), std::string::npos) << "the terminal got " << form;
  }
}

INSTANTIATE_TEST_SUITE_P(Colours, ColourTest, ::testing::ValuesIn(kColourCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A terminal without colour (its terminfo entry has none) gets no colour at
// all, and the cursor shows in reverse video.
TEST(Colours, WithoutColourTheCursorIsShownInReverseVideo) {
  if (!fs::exists("/lib/terminfo/x/xterm-mono") && !fs::exists("/usr/share/terminfo/x/xterm-mono")) {
    GTEST_SKIP() << "no terminfo entry for xterm-mono";
  }
  Face face(24, 80, "", std::nullopt, "xterm-mono");
  START_FACE(face);
  EXPECT_TRUE(face.Terminal().WaitUntil([&] { return face.ConsoleCell(0, 2).reverse; }, Millis(3000)))
      << "the cursor is not shown";
  // Every SGR sequence written only resets, or resets and reverses.
  const std::string& output = face.Terminal().Output();
  for (std::size_t at = output.find("\x1b["); at != std::string::npos; at = output.find("\x1b[", at + 1)) {
    const std::size_t end = output.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || output[end] != 'm') continue;
    const std::string parameters = output.substr(at + 2, end - at - 2);
    EXPECT_TRUE(parameters == "0" || parameters == "0;7") << "SGR " << parameters;
  }
}

// The two colours a terminal cell of the plane shows: its upper and lower pixel.
std::pair<Rgb, Rgb> Pixels(const Cell& cell) {
  if (cell.text == "\xe2\x96\x80") return {cell.ShownForeground(), cell.ShownBackground()}; // upper half block
  if (cell.text == "\xe2\x96\x84") return {cell.ShownBackground(), cell.ShownForeground()}; // lower half block
  if (cell.text == "\xe2\x96\x88") return {cell.ShownForeground(), cell.ShownForeground()}; // full block
  return {cell.ShownBackground(), cell.ShownBackground()};
}

struct PixelCheck {
  int row, column; // the terminal cell, from console cell (0, 0)
  Rgb upper, lower;
};

struct PlaneCase {
  const char* name;
  const char* statements;
  std::vector<PixelCheck> checks;
};
void PrintTo(const PlaneCase& c, std::ostream* out) { *out << c.name; }

const Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0};

const PlaneCase kPlaneCases[] = {
    // 40 x 10 pixels fill the 20 x 5 cells exactly: one pixel per half cell.
    {"onePixelPerHalfCell",
     "graph 5,40,10:fcolor 255,0,0:pset 0,0:fcolor 0,0,255:pset 0,1:fcolor 0,255,0:pset 39,9:fcolor 0,0,0",
     {{0, 0, kRed, kBlue}, {0, 1, kWhite, kWhite}, {4, 39, kWhite, kGreen}, {4, 38, kWhite, kWhite}}},
    // 20 x 5 pixels: each pixel is a whole console cell, both its terminal columns.
    {"onePixelPerCell",
     "graph 5,20,5:fcolor 255,0,0:pset 3,2:fcolor 0,0,0",
     {{2, 6, kRed, kRed}, {2, 7, kRed, kRed}, {2, 8, kWhite, kWhite}, {1, 6, kWhite, kWhite}}},
    // A picture wider than the area shows nothing of itself: all margin.
    {"tooWideIsAllMargin", "graph 5,1024,10", {{0, 0, kGray, kGray}, {4, 39, kGray, kGray}}},
    {"backgroundFillsThePicture",
     "bcolor 0,0,255:graph 3,40,6:bcolor 255,255,255",
     {{0, 0, kBlue, kBlue}, {2, 39, kBlue, kBlue}}},
};

class PlaneTest : public ::testing::TestWithParam<PlaneCase> {};

TEST_P(PlaneTest, HalfBlocksShowTheTwoPixelsOfEachTerminalCell) {
  const PlaneCase& c = GetParam();
  Face face;
  START_FACE(face);
  face.Type(std::string(c.statements) + "{enter}");
  const Position origin = face.Origin();
  auto pixelsAt = [&](const PixelCheck& check) {
    return Pixels(face.Terminal().CellAt(origin.row + check.row, origin.column + check.column));
  };
  const bool shown = face.Terminal().WaitUntil([&] {
    return std::all_of(c.checks.begin(), c.checks.end(),
                       [&](const PixelCheck& check) { return pixelsAt(check) == std::pair(check.upper, check.lower); });
  });
  for (const PixelCheck& check : c.checks) {
    const auto [upper, lower] = pixelsAt(check);
    EXPECT_EQ(ToString(upper) + "/" + ToString(lower), ToString(check.upper) + "/" + ToString(check.lower))
        << "terminal cell " << check.row << "," << check.column << " from the console's corner";
  }
  EXPECT_TRUE(shown);
}

INSTANTIATE_TEST_SUITE_P(Plane, PlaneTest, ::testing::ValuesIn(kPlaneCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A terminal that says it draws sixel images (device attribute 4) and how
// large its cells are gets the plane as an image of its own pixel size, the
// cells under it left blank; it shows the picture as the window enlarges it.
TEST(Plane, ATerminalThatDrawsSixelGetsThePlaneAsAnImage) {
  Face face;
  START_FACE(face);
  PtyTerminal& terminal = face.Terminal();
  terminal.Send("\x1b[6;20;10t\x1b[?62;4c"); // the answers of such a terminal to the face's queries
  face.Type("graph 5,40,10:fcolor 255,0,0:pset 0,0:pset 39,9:fcolor 0,0,0{enter}");
  std::optional<vz::testing::SixelPicture> image;
  ASSERT_TRUE(terminal.WaitUntil([&] {
    const std::size_t last = terminal.Output().rfind("\x1bP");
    if (last == std::string::npos) return false;
    image = vz::testing::ReadSixel(std::string_view(terminal.Output()).substr(last));
    return image && image->At(0, 0) == 0x0000FF;
  })) << "no image of the plane";
  // 20 console cells of two 10-pixel columns, 5 rows of 20 pixels; a picture
  // pixel is 6 x 8 window pixels, 10 x 10 of the image's.
  ASSERT_EQ(image->width, 400);
  ASSERT_EQ(image->height, 100);
  EXPECT_EQ(image->At(9, 9), 0x0000FFu);
  EXPECT_EQ(image->At(10, 10), 0xFFFFFFu);
  EXPECT_EQ(image->At(395, 95), 0x0000FFu);
  EXPECT_EQ(image->At(200, 50), 0xFFFFFFu);
  // The image stands at the console's top left cell; the cells under it are blank.
  const std::size_t last = terminal.Output().rfind("\x1bP");
  const Position origin = face.Origin();
  const std::string place = "\x1b[" + std::to_string(origin.row + 1) + ";" + std::to_string(origin.column + 1) + "H";
  EXPECT_EQ(terminal.Output().rfind(place, last), last - place.size());
  EXPECT_EQ(terminal.CellAt(origin.row, origin.column).text, " ") << "not a half block";
  // The MENU box covers part of it; once the box has gone the image is drawn again.
  terminal.WaitForQuiet(Millis(200));
  terminal.Press(Key::F10);
  ASSERT_TRUE(terminal.WaitForText("Exit")) << terminal.ScreenText();
  terminal.WaitForQuiet(Millis(200));
  const std::size_t beforeClosing = terminal.Output().size();
  terminal.Press(Key::Escape);
  EXPECT_TRUE(terminal.WaitUntil([&] { return terminal.Output().find("\x1bP", beforeClosing) != std::string::npos; }))
      << "the image was not drawn again";
}

// --- keys ----------------------------------------------------------------------

TEST(Break, CtrlCStopsAnEndlessLoop) {
  Face face;
  START_FACE(face);
  face.Type("10 print \"go\"{enter}20 goto 20{enter}run{enter}");
  ASSERT_TRUE(face.WaitForConsoleText("go")) << face.Terminal().ScreenText();
  face.Terminal().Send("\x03");
  EXPECT_TRUE(face.WaitForConsoleText("Break in 20")) << face.Terminal().ScreenText();
  // The console takes lines again.
  face.Type("print 6*7{enter}");
  EXPECT_TRUE(face.WaitForConsoleText("42")) << face.Terminal().ScreenText();
}

// Keys that arrive while a program runs without asking for input are lost, as
// in the window; keys typed right after a line's Enter, before the next request,
// are typed at the requests that follow.
TEST(TypeAhead, KeysWhileAProgramRunsAreLostKeysSentWithALineAreTyped) {
  Face face;
  START_FACE(face);
  face.Type("10 print \"go\"{enter}20 if key 81 then goto 40{enter}30 goto 20{enter}40 print \"end\"{enter}run{enter}");
  ASSERT_TRUE(face.WaitForConsoleRow("go")) << face.Terminal().ScreenText();
  EXPECT_FALSE(face.WaitForConsoleRow("end", Millis(400))) << face.Terminal().ScreenText();
  face.Terminal().Send("abc");
  EXPECT_FALSE(face.WaitForConsoleRow("end", Millis(200))) << face.Terminal().ScreenText();
  face.Terminal().Send("q");
  ASSERT_TRUE(face.WaitForConsoleRow("end")) << face.Terminal().ScreenText();
  // Typed only once the console asks for a line again (the cursor shows below
  // the OK), since keys typed while no line is asked for are lost.
  ASSERT_TRUE(face.WaitForCursorAt(0, 11, Millis(10000))) << face.Terminal().ScreenText();
  face.Type("print 6*7{enter}print 5*5{enter}");
  ASSERT_TRUE(face.WaitForConsoleRow("25")) << face.Terminal().ScreenText();
  const std::vector<std::string> rows = face.ConsoleRows();
  EXPECT_NE(std::find(rows.begin(), rows.end(), "print 6*7"), rows.end()) << face.Terminal().ScreenText();
  EXPECT_NE(std::find(rows.begin(), rows.end(), "42"), rows.end()) << face.Terminal().ScreenText();
}

// Plain `voroveze` on a terminal opens the face, except on a terminal that
// cannot move its cursor, where the line-mode session runs.
struct ChoiceCase {
  const char* name;
  std::optional<std::string> term;
  bool face;
};
void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

const ChoiceCase kChoiceCases[] = {
    {"xterm", "xterm-256color", true},
    {"dumb", "dumb", false},
    {"empty", "", false},
    {"unset", std::nullopt, false},
};

class ChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceTest, TheFaceOnlyWhereTheTerminalCanShowIt) {
  const ChoiceCase& c = GetParam();
  vz::testing::TemporaryFolder folder{"vz-choice"};
  vz::pty::Launch launch;
  launch.argv = {binary};
  launch.folder = folder.Path();
  launch.environment = {{"TERM", c.term}, {"LANG", "C.UTF-8"}};
  PtyTerminal terminal;
  ASSERT_TRUE(terminal.Start(launch));
  ASSERT_TRUE(terminal.WaitForText("OK")) << terminal.ScreenText();
  EXPECT_EQ(terminal.AltScreen(), c.face) << terminal.ScreenText();
  terminal.Send("exit\r");
  EXPECT_EQ(terminal.WaitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Terms, ChoiceTest, ::testing::ValuesIn(kChoiceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The line-mode session on a terminal: Ctrl-C stops a running program at its
// next statement and cuts short the line being typed, and never ends the session.
TEST(LineModeBreak, CtrlCStopsAProgramAndCancelsALineWithoutEndingTheSession) {
  vz::testing::TemporaryFolder folder{"vz-line-break"};
  vz::pty::Launch launch;
  launch.argv = {binary, "--batch"};
  launch.folder = folder.Path();
  PtyTerminal terminal;
  ASSERT_TRUE(terminal.Start(launch));
  ASSERT_TRUE(terminal.WaitForText("OK")) << terminal.ScreenText();
  // The program shows that it runs by what it prints (54), which no typed line holds.
  terminal.Send("10 print 50+4\r20 goto 20\rrun\r");
  ASSERT_TRUE(terminal.WaitForText("54")) << terminal.ScreenText();
  terminal.Send("\x03");
  ASSERT_TRUE(terminal.WaitForText("Break in 20")) << terminal.ScreenText();
  // At a line request: the line typed so far is dropped, the console asks again.
  terminal.Send("print 1");
  terminal.WaitForQuiet(Millis(100));
  terminal.Send("\x03");
  terminal.WaitForQuiet(Millis(100));
  terminal.Send("print 6*7\r");
  EXPECT_TRUE(terminal.WaitForText("42")) << terminal.ScreenText();
  EXPECT_TRUE(terminal.Running()) << terminal.ScreenText();
  terminal.Send("exit\r");
  EXPECT_EQ(terminal.WaitExit(), 0);
}

// A bracketed paste is typed line by line, each line handed in as if typed.
TEST(Paste, EachLineOfAPasteIsEntered) {
  Face face;
  START_FACE(face);
  face.Terminal().Paste("10 print 11\n20 print 22\nrun\n");
  EXPECT_TRUE(face.WaitForConsoleRow("22")) << face.Terminal().ScreenText();
  EXPECT_TRUE(face.WaitForConsoleRow("11"));
}

// Without bracketed-paste markers (GNU screen, the Linux console, a serial
// line) a paste arrives as typing, far faster than lines are entered: every
// line of it is typed, however many keys wait.
std::string RawLines(int count, const std::string& statement) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += std::to_string(i) + " " + statement + "\r";
  return text;
}

TEST(Paste, EveryLineOfAnUnbracketedPasteIsStored) {
  Face face;
  START_FACE(face);
  face.Terminal().Send(RawLines(300, "A=A+1 ' twenty more units of it") + "run\rprint A*2\r");
  EXPECT_TRUE(face.WaitForConsoleRow("600", Millis(20000))) << face.Terminal().ScreenText();
}

// While keys wait for a program that asks for none, the input behind them is
// still looked at: Ctrl-C breaks at once and ends the paste, F10 opens the menu.
struct HeldKeyInterruptCase {
  const char* name;
  std::string bytes;
  const char* shows;
};
void PrintTo(const HeldKeyInterruptCase& c, std::ostream* out) { *out << c.name; }

const HeldKeyInterruptCase kHeldKeyInterruptCases[] = {
    {"ctrlC", "\x03", "Break in 10"},
    {"f10", "\x1b[21~", "Exit"},
};

class HeldKeyInterruptTest : public ::testing::TestWithParam<HeldKeyInterruptCase> {};

TEST_P(HeldKeyInterruptTest, ActsAtOnceBehindAPasteIntoARunningLoop) {
  const HeldKeyInterruptCase& c = GetParam();
  Face face;
  START_FACE(face);
  face.Terminal().Send("10 goto 10\rrun\r" + RawLines(300, "print 12345 ' a pasted line"));
  face.Terminal().WaitForQuiet(Millis(300));
  face.Terminal().Send(c.bytes);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(face.Terminal().WaitUntil(
      [&] { return face.FindConsoleText(c.shows).has_value() || face.Terminal().ScreenHolds(c.shows); }, Millis(1000)))
      << face.Terminal().ScreenText();
  EXPECT_LT(std::chrono::steady_clock::now() - start, Millis(1000));
  if (std::string(c.name) == "f10") {
    face.Terminal().Press(Key::Escape);
    face.Terminal().Send("\x03");
    ASSERT_TRUE(face.WaitForConsoleText("Break in 10")) << face.Terminal().ScreenText();
  }
  // The paste ended there: none of its lines was stored.
  face.Type("list{enter}");
  face.Terminal().WaitForQuiet(Millis(300));
  EXPECT_TRUE(face.FindConsoleText("10 goto 10").has_value()) << face.Terminal().ScreenText();
  EXPECT_FALSE(face.FindConsoleText("12345").has_value()) << face.Terminal().ScreenText();
}

INSTANTIATE_TEST_SUITE_P(Paste, HeldKeyInterruptTest, ::testing::ValuesIn(kHeldKeyInterruptCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A bracketed paste larger than a paste may hold is refused whole with a
// message; one whose end marker never comes ends after a short silence.
TEST(Paste, APasteOverTheLimitIsRefusedWhole) {
  Face face;
  START_FACE(face);
  std::string text;
  while (text.size() < 200000) text += "print 1111+2222\n";
  face.Terminal().Paste(text);
  ASSERT_TRUE(face.Terminal().WaitForText("Nothing was pasted")) << face.Terminal().ScreenText();
  face.Terminal().Press(Key::Enter);
  face.Type("print 6*7{enter}");
  EXPECT_TRUE(face.WaitForConsoleRow("42")) << face.Terminal().ScreenText();
  EXPECT_FALSE(face.FindConsoleText("3333").has_value()) << face.Terminal().ScreenText();
}

TEST(Paste, APasteWhoseEndNeverComesEndsAfterASilence) {
  Face face;
  START_FACE(face);
  face.Terminal().Send("\x1b[200~print 6*7\n");
  EXPECT_TRUE(face.WaitForConsoleRow("42", Millis(3000))) << face.Terminal().ScreenText();
  face.Terminal().Send("print 5*5\r");
  EXPECT_TRUE(face.WaitForConsoleRow("25")) << face.Terminal().ScreenText();
}

// Esc types nothing into a line: it once typed an invisible character that
// made the line a syntax error.
TEST(Keys, EscTypesNothingIntoALine) {
  Face face;
  START_FACE(face);
  face.Type("print 6");
  face.Terminal().Press(Key::Escape);
  face.Terminal().WaitForQuiet(Millis(100)); // a lone ESC is Esc once nothing follows
  face.Type("*7{enter}");
  EXPECT_TRUE(face.WaitForConsoleRow("42")) << face.Terminal().ScreenText();
  EXPECT_FALSE(face.FindConsoleText("Syntax").has_value()) << face.Terminal().ScreenText();
}

// Ctrl-L draws the terminal anew and leaves the line being typed as it is.
TEST(Keys, CtrlLRedrawsTheTerminal) {
  Face face;
  START_FACE(face);
  face.Type("print 6");
  face.Terminal().WaitForQuiet(Millis(100));
  const std::size_t before = face.Terminal().Output().size();
  face.Terminal().Send("\x0c");
  face.Terminal().WaitForQuiet(Millis(200));
  const std::string redraw = face.Terminal().Output().substr(before);
  EXPECT_NE(redraw.find("\x1b[2J"), std::string::npos) << "the terminal was not cleared and drawn anew";
  EXPECT_TRUE(face.FindConsoleText("VoroveZE Ver 0.01").has_value()) << face.Terminal().ScreenText();
  face.Type("*7{enter}");
  EXPECT_TRUE(face.WaitForConsoleRow("42")) << face.Terminal().ScreenText();
}

// A listed line copied out of the terminal (as a mouse selection takes the
// cells: each character once, a blank cell as a blank) and pasted back is the
// same line.
TEST(Paste, AListedLineCopiedOutOfTheTerminalPastesBackTheSame) {
  Face face;
  START_FACE(face);
  const std::string lines[] = {"10 print \"a b\"", "20 rem 'x\\y"};
  face.Type(lines[0] + "{enter}" + lines[1] + "{enter}cls:list{enter}");
  ASSERT_TRUE(face.Terminal().WaitUntil([&] { return face.ConsoleRow(1) == lines[1]; }))
      << face.Terminal().ScreenText();
  std::string copied;
  for (int row = 0; row < 2; ++row) {
    std::string text = face.Terminal().RowText(face.TerminalCellOf(0, row).row);
    text = text.substr(text.find_first_not_of(' ')); // the band left of the console
    while (!text.empty() && text.back() == ' ') text.pop_back();
    copied += text + "\n";
  }
  face.Type("cls:new{enter}");
  ASSERT_TRUE(face.Terminal().WaitUntil([&] { return face.ConsoleRow(0) == "OK"; })) << face.Terminal().ScreenText();
  face.Terminal().Paste(copied + "list\n");
  // Rows 1 and 2 show the pasted lines as typed, rows 4 and 5 as listed.
  EXPECT_TRUE(face.Terminal().WaitUntil([&] {
    return face.ConsoleRow(4) == lines[0] && face.ConsoleRow(5) == lines[1];
  })) << "pasted: "
      << copied << "\n"
      << Joined(face.ConsoleRows());
  face.Type("run{enter}");
  EXPECT_TRUE(face.WaitForConsoleRow("a b")) << face.Terminal().ScreenText();
}

struct WaitkeyCase {
  const char* name;
  std::string bytes; // sent as they stand, unless a key is named
  std::optional<Key> key;
  int code;
};

const WaitkeyCase kWaitkeyCases[] = {
    {"lowerLetter", "a", std::nullopt, 65},
    {"upperLetter", "Z", std::nullopt, 90},
    {"digit", "7", std::nullopt, 55},
    {"space", " ", std::nullopt, 32},
    {"tab", "\t", std::nullopt, 9},
    {"enter", "", Key::Enter, 13},
    {"backspace", "", Key::Backspace, 8},
    {"escape", "", Key::Escape, 27},
    {"left", "", Key::Left, 37},
    {"up", "", Key::Up, 38},
    {"right", "", Key::Right, 39},
    {"down", "", Key::Down, 40},
};

TEST(Waitkey, EachKeyAnswersAtOnceWithItsCode) {
  Face face;
  START_FACE(face);
  face.Type("10 print \"k\";waitkey:goto 10{enter}run{enter}");
  ASSERT_TRUE(face.WaitForConsoleText("k")) << face.Terminal().ScreenText();
  for (const WaitkeyCase& c : kWaitkeyCases) {
    if (c.key) {
      face.Terminal().Press(*c.key);
    } else {
      face.Terminal().Send(c.bytes);
    }
    std::string row = "k";
    row += std::to_string(c.code);
    EXPECT_TRUE(face.WaitForConsoleRow(row)) << c.name << "\n" << face.Terminal().ScreenText();
  }
  face.Terminal().Send("\x03");
  EXPECT_TRUE(face.WaitForConsoleText("Break in 10")) << face.Terminal().ScreenText();
}

// `key` sees a key as held once it is pressed, and as let go again a while after
// the last press (a terminal without key releases says no more).
struct HeldKeyCase {
  const char* name;
  std::string bytes;
  std::optional<Key> key;
  int code;
};
void PrintTo(const HeldKeyCase& c, std::ostream* out) { *out << c.name; }

const HeldKeyCase kHeldKeyCases[] = {
    {"letter", "a", std::nullopt, 65},
    {"left", "", Key::Left, 37},
    {"enter", "", Key::Enter, 13},
};

class HeldKeyTest : public ::testing::TestWithParam<HeldKeyCase> {};

TEST_P(HeldKeyTest, IsHeldAfterAPressAndLetGoLater) {
  const HeldKeyCase& c = GetParam();
  Face face;
  START_FACE(face);
  const std::string code = std::to_string(c.code);
  // The keys that typed the program count as presses too: line 10 waits until
  // the last of them is let go.
  face.Type("10 if key " + code + " then goto 10{enter}15 print \"ready\"{enter}20 if key " + code +
            " then goto 40{enter}30 goto 20{enter}40 print \"held\"{enter}50 if key " + code +
            " then goto 50{enter}60 print \"let go\"{enter}run{enter}");
  ASSERT_TRUE(face.WaitForConsoleRow("ready")) << face.Terminal().ScreenText();
  EXPECT_FALSE(face.WaitForConsoleRow("held", Millis(200))) << "held before the key was pressed";
  if (c.key) {
    face.Terminal().Press(*c.key);
  } else {
    face.Terminal().Send(c.bytes);
  }
  EXPECT_TRUE(face.WaitForConsoleRow("held")) << face.Terminal().ScreenText();
  EXPECT_TRUE(face.WaitForConsoleRow("let go")) << face.Terminal().ScreenText();
}

INSTANTIATE_TEST_SUITE_P(Keys, HeldKeyTest, ::testing::ValuesIn(kHeldKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The walking example, started as `voroveze --tty FILE`: the cursor keys move the
// star at once, and Q ends the walk with the count of steps.
// The triangle of one-pixel points shows: each half block stands for several
// of the picture's pixels and shows a point among them (it once showed the
// picture's background alone, an empty rectangle).
TEST(Examples, TheSierpinskiTriangleShows) {
  vz::testing::TemporaryFolder folder("vz-sierpinski");
  fs::copy_file(examples / "sierpinski.qm", folder / "sierpinski.qm");
  Face face(24, 80, "truecolor", std::nullopt, "xterm-256color", {(folder / "sierpinski.qm").string()});
  PtyTerminal& terminal = face.Terminal();
  ASSERT_TRUE(face.WaitForConsoleText("points", Millis(20000))) << terminal.ScreenText();
  terminal.WaitForQuiet(Millis(200));
  const Position origin = vz::pty::Position{(24 - 1 - kConsoleSize) / 2, (80 - 2 * kConsoleSize) / 2};
  const Rgb background{0, 0, 48};
  int shown = 0;
  for (int row = 0; row < 12; ++row) {
    for (int column = 0; column < 2 * kConsoleSize; ++column) {
      const auto [upper, lower] = Pixels(terminal.CellAt(origin.row + row, origin.column + column));
      for (const Rgb& pixel : {upper, lower}) shown += pixel == background || pixel == kGray ? 0 : 1;
    }
  }
  // The picture is 128 x 128 pixels, shown in about 21 x 16 terminal pixels:
  // its points fall in most of those of the triangle's half.
  EXPECT_GT(shown, 100) << terminal.ScreenText();
}

TEST(Examples, TheWalkIsPlayedWithTheCursorKeys) {
  vz::testing::TemporaryFolder folder("vz-walk");
  fs::copy_file(examples / "walk.qm", folder / "walk.qm");
  Face face(24, 80, "truecolor", std::nullopt, "xterm-256color", {(folder / "walk.qm").string()});
  PtyTerminal& terminal = face.Terminal();
  // The program clears the screen at once, so the console is found from its
  // first line instead of the banner.
  ASSERT_TRUE(face.WaitForConsoleText("Cursor keys walk.")) << terminal.ScreenText();
  const Position origin = *face.FindConsoleText("Cursor keys walk.");
  auto charAt = [&](int column, int row) {
    return Face::Folded(terminal.CellAt(origin.row + row, origin.column + 2 * column).text);
  };
  ASSERT_TRUE(terminal.WaitUntil([&] { return charAt(9, 10) == "*"; })) << terminal.ScreenText();
  const std::pair<Key, Position> moves[] = {
      {Key::Right, {10, 10}}, {Key::Right, {10, 11}}, {Key::Up, {9, 11}}, {Key::Left, {9, 10}}, {Key::Left, {9, 9}}};
  for (const auto& [key, at] : moves) {
    terminal.Press(key);
    EXPECT_TRUE(terminal.WaitUntil([&] { return charAt(at.column, at.row) == "*"; }))
        << "no star at column " << at.column << ", row " << at.row << "\n"
        << terminal.ScreenText();
  }
  EXPECT_EQ(charAt(9, 10), ".");
  terminal.Send("q");
  EXPECT_TRUE(face.WaitForConsoleText("5 steps, at 9,9.")) << terminal.ScreenText();
}

// --- the menu ------------------------------------------------------------------

struct SaveAsCase {
  const char* name;
  const char* typed; // the name typed at the prompt
  const char* file;  // the file that must be written, or none
};
void PrintTo(const SaveAsCase& c, std::ostream* out) { *out << c.name; }

const SaveAsCase kSaveAsCases[] = {
    {"nameWithoutDot", "menu", "menu.qm"},
    {"nameWithExtension", "menu.qm", "menu.qm"},
    {"nameInAFolder", "sub/menu.qm", "sub/menu.qm"},
    // A quotation mark would end the name inside the typed `save` line and let
    // the rest run as commands: refused, and the program is kept.
    {"quoteRefused", "x\":new:\"y", nullptr},
};

class SaveAsTest : public ::testing::TestWithParam<SaveAsCase> {};

TEST_P(SaveAsTest, WritesTheProgramToTheNamedFile) {
  const SaveAsCase& c = GetParam();
  Face face;
  START_FACE(face);
  fs::create_directory(face.Folder() / "sub");
  face.Type("10 print \"saved\"{enter}");
  ASSERT_TRUE(face.WaitForConsoleRow("10 print \"saved\""));
  PtyTerminal& terminal = face.Terminal();
  terminal.Press(Key::F10);
  ASSERT_TRUE(terminal.WaitForText("Save As")) << terminal.ScreenText();
  // The menu's entries in order; Save As is the fifth.
  for (int i = 0; i < 4; ++i) terminal.Press(Key::Down);
  terminal.Press(Key::Enter);
  ASSERT_TRUE(terminal.WaitForText("Save as:")) << terminal.ScreenText();
  terminal.Send(c.typed);
  terminal.Press(Key::Enter);
  if (c.file != nullptr) {
    const fs::path file = face.Folder() / c.file;
    ASSERT_TRUE(terminal.WaitUntil([&] { return fs::exists(file); })) << terminal.ScreenText();
    const std::string bytes = vz::testing::ReadBytes(file);
    std::string text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) text.push_back(bytes[i]);
    EXPECT_EQ(bytes.substr(0, 2), "\xff\xfe");
    EXPECT_EQ(text, "10 print \"saved\"\r\n");
    return;
  }
  ASSERT_TRUE(terminal.WaitForText("quotation mark")) << terminal.ScreenText();
  terminal.Press(Key::Enter);
  face.Type("{down}{down}list{enter}");
  EXPECT_TRUE(terminal.WaitUntil([&] {
    const std::vector<std::string> rows = face.ConsoleRows();
    return std::count(rows.begin(), rows.end(), "10 print \"saved\"") == 2;
  })) << terminal.ScreenText();
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(face.Folder())) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"sub"});
}

INSTANTIATE_TEST_SUITE_P(Menu, SaveAsTest, ::testing::ValuesIn(kSaveAsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- a changed program -------------------------------------------------------------

// The ways the face's own commands replace the program.
enum class Replacing { CtrlD, CtrlQ, MenuExit, MenuNew, MenuOpen, MenuRun };

struct QuestionCase {
  const char* name;
  Replacing way;
  const char* answer;   // the key typed at the question
  const char* saveAs;   // the name typed at the Save As prompt that Save opens, if any
  bool named;           // the program was saved as mine.qm before it was changed
  const char* expected; // what `run` prints afterwards ("" when the face has ended)
};
void PrintTo(const QuestionCase& c, std::ostream* out) { *out << c.name; }

const QuestionCase kQuestionCases[] = {
    {"ctrlDCancel", Replacing::CtrlD, "c", nullptr, false, "mine"},
    {"ctrlDDiscard", Replacing::CtrlD, "d", nullptr, false, ""},
    {"ctrlQEscape", Replacing::CtrlQ, "\x1b", nullptr, false, "mine"},
    {"menuExitDiscard", Replacing::MenuExit, "d", nullptr, false, ""},
    {"newCancel", Replacing::MenuNew, "c", nullptr, false, "mine"},
    {"newDiscard", Replacing::MenuNew, "d", nullptr, false, "nothing"},
    {"openDiscard", Replacing::MenuOpen, "d", nullptr, false, "from the file"},
    {"openSaveToItsFile", Replacing::MenuOpen, "s", nullptr, true, "from the file"},
    {"runSaveThroughSaveAs", Replacing::MenuRun, "s", "mine", false, "from the file"},
    {"exitSaveThroughSaveAs", Replacing::MenuExit, "s", "mine", false, ""},
};

class QuestionTest : public ::testing::TestWithParam<QuestionCase> {};

// The face's commands ask before they replace a changed program; Cancel keeps
// it, Discard carries the command out, Save saves first (to its file, or
// through Save As) and then carries it out.
TEST_P(QuestionTest, AsksBeforeReplacingAChangedProgram) {
  const QuestionCase& c = GetParam();
  Face face;
  START_FACE(face);
  PtyTerminal& terminal = face.Terminal();
  vz::testing::WriteBytes(face.Folder() / "other.bas", "10 print \"from the file\"\n");
  if (c.named) face.Type("save \"mine.qm\"{enter}");
  face.Type("20 print \"mine\"{enter}");
  ASSERT_TRUE(face.WaitForConsoleRow("20 print \"mine\"")) << terminal.ScreenText();
  switch (c.way) {
  case Replacing::CtrlD: terminal.Send("\x04"); break;
  case Replacing::CtrlQ: terminal.Send("\x11"); break;
  case Replacing::MenuExit:
  case Replacing::MenuNew:
  case Replacing::MenuOpen:
  case Replacing::MenuRun:
    terminal.Press(Key::F10);
    ASSERT_TRUE(terminal.WaitForText("Exit")) << terminal.ScreenText();
    terminal.Send(c.way == Replacing::MenuExit  ? "x"
                  : c.way == Replacing::MenuNew ? "n"
                  : c.way == Replacing::MenuRun ? "r"
                                                : "o");
    if (c.way == Replacing::MenuOpen || c.way == Replacing::MenuRun) {
      ASSERT_TRUE(terminal.WaitForText(c.way == Replacing::MenuRun ? "Run:" : "Open:")) << terminal.ScreenText();
      terminal.Send("other.bas");
      terminal.Press(Key::Enter);
    }
    break;
  }
  ASSERT_TRUE(terminal.WaitForText("Save changes? (s)ave (d)iscard (c)ancel")) << terminal.ScreenText();
  terminal.Send(c.answer);
  if (c.saveAs != nullptr) {
    ASSERT_TRUE(terminal.WaitForText("Save as:")) << terminal.ScreenText();
    terminal.Send(c.saveAs);
    terminal.Press(Key::Enter);
  }
  if (std::string(c.answer) == "s") {
    const fs::path mine = face.Folder() / "mine.qm";
    EXPECT_TRUE(terminal.WaitUntil([&] {
      const std::string bytes = fs::exists(mine) ? vz::testing::ReadBytes(mine) : "";
      return bytes.find(std::string("2\0"
                                    "0\0 \0p\0r\0i\0n\0t\0",
                                    16)) != std::string::npos;
    })) << terminal.ScreenText();
  }
  if (std::string(c.expected).empty()) {
    const std::optional<int> status = terminal.WaitExit(Millis(5000));
    ASSERT_TRUE(status.has_value()) << "voroveze --tty did not end\n" << terminal.ScreenText();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    return;
  }
  terminal.WaitForQuiet(Millis(200), Millis(3000));
  ASSERT_TRUE(terminal.Running());
  face.Type("cls{enter}run{enter}print \"nothing\"{enter}");
  ASSERT_TRUE(face.WaitForConsoleRow("nothing")) << terminal.ScreenText();
  EXPECT_TRUE(face.WaitForConsoleRow(c.expected)) << terminal.ScreenText();
  for (const char* other : {"mine", "from the file"}) {
    if (std::string(other) != c.expected) { EXPECT_FALSE(face.FindConsoleText(other).has_value()) << other; }
  }
}

INSTANTIATE_TEST_SUITE_P(Changed, QuestionTest, ::testing::ValuesIn(kQuestionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Ctrl-D at a program's empty `input` line is a key like any other: the session
// goes on, and only at the console's own empty line does Ctrl-D end it.
TEST(CtrlD, AtAProgramsInputTheSessionGoesOn) {
  const vz::testing::TemporaryFolder programs("vz-face-program");
  vz::testing::WriteBytes(programs / "ask.bas", "10 a=input\n20 print a*2\n");
  Face face(24, 80, "truecolor", std::nullopt, "xterm-256color", {(programs / "ask.bas").string()});
  START_FACE(face);
  PtyTerminal& terminal = face.Terminal();
  ASSERT_TRUE(face.WaitForConsoleText("run")) << terminal.ScreenText();
  terminal.WaitForQuiet(Millis(200), Millis(3000));
  terminal.Send("\x04");
  terminal.WaitForQuiet(Millis(300), Millis(3000));
  ASSERT_TRUE(terminal.Running()) << terminal.ScreenText();
  face.Type("{bs}21{enter}");
  EXPECT_TRUE(face.WaitForConsoleRow("42")) << terminal.ScreenText();
  // The program came from its file unchanged: at the console Ctrl-D ends at once.
  ASSERT_TRUE(face.WaitForConsoleRow("OK")) << terminal.ScreenText();
  terminal.Send("\x04");
  const std::optional<int> status = terminal.WaitExit(Millis(5000));
  ASSERT_TRUE(status.has_value()) << terminal.ScreenText();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
}

// --- what a terminal can send --------------------------------------------------------

// Bytes of every kind, cut escape sequences, stray UTF-8 and control characters
// among them, neither crash the face nor leave the terminal raw.
TEST(Input, RandomBytesNeitherCrashTheFaceNorLeaveTheTerminalRaw) {
  Face face;
  START_FACE(face);
  PtyTerminal& terminal = face.Terminal();
  unsigned state = 12345;
  std::string bytes;
  for (int i = 0; i < 20000; ++i) {
    state = state * 1103515245u + 12345u;
    bytes.push_back(static_cast<char>((state >> 16) & 0xFF));
  }
  // Bytes that end the session on purpose (Ctrl-D, Ctrl-Q) are left out, and so
  // is the BREAK key, which would only stop what the other bytes typed.
  std::erase_if(bytes, [](char b) { return b == 0x04 || b == 0x11 || b == 0x03; });
  for (std::size_t at = 0; at < bytes.size() && terminal.Running(); at += 512) {
    terminal.Send(std::string_view(bytes).substr(at, 512));
    terminal.Pump(Millis(5));
  }
  terminal.WaitForQuiet(Millis(300), Millis(5000));
  if (terminal.Running()) { terminal.Signal(SIGTERM); }
  const std::optional<int> status = terminal.WaitExit(Millis(5000));
  ASSERT_TRUE(status.has_value()) << "voroveze --tty did not end";
  EXPECT_FALSE(WIFSIGNALED(*status) && WTERMSIG(*status) != SIGTERM) << "ended by signal " << WTERMSIG(*status);
  EXPECT_EQ(vz::pty::SettingsDifference(terminal.SettingsBefore(), terminal.SettingsNow()), "");
  EXPECT_FALSE(terminal.AltScreen());
}

// --- resizing --------------------------------------------------------------------

TEST(Resize, TheConsoleIsRedrawnCentred) {
  Face face;
  START_FACE(face);
  const Position before = face.Origin();
  PtyTerminal& terminal = face.Terminal();

  // Three rows and ten columns more on each side of the console. The emulator
  // keeps the old picture where it was until the face draws the new one, and the
  // search finds the topmost copy, so a copy left behind fails the wait.
  terminal.Resize(30, 100);
  const Position centred{before.row + 3, before.column + 10};
  EXPECT_TRUE(terminal.WaitUntil([&] { return face.FindConsoleText("VoroveZE Ver 0.01") == centred; }))
      << terminal.ScreenText();

  terminal.Resize(24, 80);
  EXPECT_TRUE(terminal.WaitUntil([&] { return face.FindConsoleText("VoroveZE Ver 0.01") == before; }))
      << terminal.ScreenText();
  // Still the same session: it takes lines.
  face.Type("print 6*7{enter}");
  EXPECT_TRUE(face.WaitForConsoleRow("42")) << terminal.ScreenText();
}

struct SmallCase {
  const char* name;
  int rows, columns;
};
void PrintTo(const SmallCase& c, std::ostream* out) { *out << c.name; }

const SmallCase kSmallCases[] = {
    {"tooFewRows", 20, 80},
    {"tooFewColumns", 24, 39},
    {"narrow", 12, 30},
};

class TooSmallTest : public ::testing::TestWithParam<SmallCase> {};

TEST_P(TooSmallTest, SaysTheSizeItNeedsAndComesBack) {
  const SmallCase& c = GetParam();
  Face face;
  START_FACE(face);
  const Position before = face.Origin();
  PtyTerminal& terminal = face.Terminal();
  terminal.Resize(c.rows, c.columns);
  // The console needs 40 x 21: its 20 x 20 cells, two columns each, and the
  // soft-key row.
  EXPECT_TRUE(terminal.WaitUntil([&] {
    return !face.FindConsoleText("VoroveZE").has_value() && terminal.ScreenHolds("40x21");
  })) << terminal.ScreenText();
  terminal.Resize(24, 80);
  EXPECT_TRUE(terminal.WaitUntil([&] { return face.FindConsoleText("VoroveZE Ver 0.01") == before; }))
      << terminal.ScreenText();
}

INSTANTIATE_TEST_SUITE_P(Resize, TooSmallTest, ::testing::ValuesIn(kSmallCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A console made larger than the terminal asks for the size it now needs, and
// shows itself centred once the terminal is large enough.
TEST(Resize, AConsoleWiderThanTheTerminalAsksForMoreRoom) {
  Face face;
  START_FACE(face);
  PtyTerminal& terminal = face.Terminal();
  face.Type("width 40,40{enter}");
  EXPECT_TRUE(terminal.WaitForText("80x41")) << terminal.ScreenText();
  terminal.Resize(45, 90);
  face.Type("print 5{enter}");
  // 40 x 40 cells in 90 x 45: left (90 - 80) / 2 = 5, top (45 - 1 - 40) / 2 = 2.
  // The typed line shows before the 5 it prints below it.
  EXPECT_TRUE(terminal.WaitUntil([&] {
    return face.FindConsoleText("print 5") == Position{2, 5} && Face::Folded(terminal.CellAt(3, 5).text) == "5";
  })) << terminal.ScreenText();
}

// A terminal that reports an absurd size (up to 65535 x 65535 fits a winsize)
// must not make the face take memory without end or fall over; once the size is
// sane again the console is back.
TEST(Resize, AnAbsurdSizeNeitherCrashesTheFaceNorTakesAllMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers need more address space than the limit this case sets";
#endif
  Face face(24, 80, "truecolor", 4ull << 30);
  START_FACE(face);
  const Position before = face.Origin();
  PtyTerminal& terminal = face.Terminal();
  terminal.ReportSize(30000, 30000);
  terminal.WaitForQuiet(Millis(300), Millis(5000));
  terminal.ReportSize(24, 80);
  EXPECT_TRUE(terminal.WaitUntil([&] { return face.FindConsoleText("VoroveZE Ver 0.01") == before; }))
      << (terminal.Running() ? "" : "voroveze --tty ended\n") << terminal.ScreenText();
  EXPECT_TRUE(terminal.Running());
}

// --- the terminal left behind -------------------------------------------------------

// Sends `signal` and pumps until `reached` holds. A ThreadSanitizer-built face
// now and then never runs its handler for a signal that came while it waited at
// an idle prompt (neither the kernel nor the checker holds it any more, and the
// same signal sent again is answered), so there it is sent again after each
// second without the state, a few times over; a face that reacts sends no more.
bool SignalUntil(PtyTerminal& terminal, int signal, const std::function<bool()>& reached) {
  terminal.Signal(signal);
#if defined(__SANITIZE_THREAD__)
  for (int tries = 0; tries < 4; ++tries) {
    if (terminal.WaitUntil(reached, Millis(1000))) return true;
    terminal.Signal(signal);
  }
#endif
  return terminal.WaitUntil(reached);
}

// A stop from outside gives the terminal back while the face is stopped; on
// continuing it takes the terminal again and draws the console anew.
TEST(Signals, AStoppedFaceGivesTheTerminalBackAndTakesItAgain) {
  Face face;
  START_FACE(face);
  PtyTerminal& terminal = face.Terminal();
  const Position origin = face.Origin();
  ASSERT_TRUE(SignalUntil(terminal, SIGTSTP, [&] { return terminal.Stopped(); })) << "the face did not stop";
  // What it wrote before it stopped is all there is to read.
  EXPECT_TRUE(terminal.WaitUntil([&] { return !terminal.AltScreen() && terminal.CursorVisible(); }))
      << "the alternate screen was not left, or the cursor not shown";
  EXPECT_EQ(vz::pty::SettingsDifference(terminal.SettingsBefore(), terminal.SettingsNow()), "");

  terminal.Signal(SIGCONT);
  EXPECT_TRUE(terminal.WaitUntil([&] {
    return terminal.AltScreen() && face.FindConsoleText("VoroveZE Ver 0.01") == origin;
  })) << terminal.ScreenText();
  EXPECT_FALSE(vz::pty::SettingsDifference(terminal.SettingsBefore(), terminal.SettingsNow()).empty())
      << "the terminal is not raw again";
  face.Type("print 6*7{enter}");
  EXPECT_TRUE(face.WaitForConsoleRow("42")) << terminal.ScreenText();
}

// A quit signal ends the face within a bounded time even while the terminal
// reads nothing (its writes then block), and the terminal is given back: the
// output it never read is dropped, so that the way out of the face gets through.
struct QuitSignalCase {
  const char* name;
  int signal;
};
void PrintTo(const QuitSignalCase& c, std::ostream* out) { *out << c.name; }

class QuitWhileStuckTest : public ::testing::TestWithParam<QuitSignalCase> {};

TEST_P(QuitWhileStuckTest, EndsAndRestoresTheTerminal) {
  Face face;
  START_FACE(face);
  PtyTerminal& terminal = face.Terminal();
  face.Type("10 cls:for i=0 to 18:print \"ABCDEFGHIJKLMNOPQRS\":next:goto 10{enter}run{enter}");
  // Not read from now on: the face's output soon fills the terminal.
  std::this_thread::sleep_for(Millis(1500));
  terminal.Signal(GetParam().signal);
  const auto deadline = std::chrono::steady_clock::now() + Millis(3000);
  while (terminal.Running() && std::chrono::steady_clock::now() < deadline) { std::this_thread::sleep_for(Millis(20)); }
  EXPECT_FALSE(terminal.Running()) << "the face did not end while its terminal read nothing";
  ASSERT_TRUE(terminal.WaitExit().has_value());
  EXPECT_EQ(vz::pty::SettingsDifference(terminal.SettingsBefore(), terminal.SettingsNow()), "");
  EXPECT_FALSE(terminal.AltScreen()) << "the alternate screen was not left";
  EXPECT_TRUE(terminal.CursorVisible()) << "the cursor was left hidden";
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitWhileStuckTest,
                         ::testing::Values(QuitSignalCase{"sigterm", SIGTERM}, QuitSignalCase{"sighup", SIGHUP},
                                           QuitSignalCase{"sigint", SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

enum class WayOut { Exit, Sigterm, SigtermWhileRunning, Sighup, Sigint, CrashSignal, CtrlD, MenuExit };

struct WayOutCase {
  const char* name;
  WayOut way;
};
void PrintTo(const WayOutCase& c, std::ostream* out) { *out << c.name; }

const WayOutCase kWayOutCases[] = {
    {"exitStatement", WayOut::Exit},
    {"sigterm", WayOut::Sigterm},
    {"sigtermWhileAProgramRuns", WayOut::SigtermWhileRunning},
    {"sighup", WayOut::Sighup},
    {"sigint", WayOut::Sigint},
    {"crashSignal", WayOut::CrashSignal},
    {"ctrlDAtAnEmptyLine", WayOut::CtrlD},
    {"menuExit", WayOut::MenuExit},
};

class WayOutTest : public ::testing::TestWithParam<WayOutCase> {};

TEST_P(WayOutTest, RestoresTheTerminal) {
  const WayOutCase& c = GetParam();
  Face face;
  START_FACE(face);
  PtyTerminal& terminal = face.Terminal();
  // While the face runs, the terminal is raw and on the alternate screen.
  EXPECT_TRUE(terminal.AltScreen());
  EXPECT_FALSE(vz::pty::SettingsDifference(terminal.SettingsBefore(), terminal.SettingsNow()).empty());

  switch (c.way) {
  case WayOut::Exit: face.Type("exit{enter}"); break;
  case WayOut::Sigterm: terminal.Signal(SIGTERM); break;
  case WayOut::SigtermWhileRunning:
    face.Type("10 print \"go\"{enter}20 goto 20{enter}run{enter}");
    ASSERT_TRUE(face.WaitForConsoleText("go"));
    terminal.Signal(SIGTERM);
    break;
  case WayOut::Sighup: terminal.Signal(SIGHUP); break;
  case WayOut::Sigint: terminal.Signal(SIGINT); break;
  case WayOut::CrashSignal: terminal.Signal(SIGSEGV); break;
  case WayOut::CtrlD: terminal.Send("\x04"); break;
  case WayOut::MenuExit:
    terminal.Press(Key::F10);
    ASSERT_TRUE(terminal.WaitForText("Exit")) << terminal.ScreenText();
    terminal.Send("x");
    break;
  }
  std::optional<int> status;
#if defined(__SANITIZE_THREAD__)
  // ThreadSanitizer holds a signal that comes while the program runs its own
  // code back until the next intercepted call returns, which at an idle prompt
  // may be never; a later signal lets the held one through, so there an ending
  // signal is sent again until the face ends.
  const bool ending = c.way == WayOut::Sigterm || c.way == WayOut::SigtermWhileRunning || c.way == WayOut::Sighup ||
                      c.way == WayOut::Sigint;
  for (int tries = 0; ending && tries < 20 && !status; ++tries) {
    status = terminal.WaitExit(Millis(250));
    if (!status) terminal.Signal(c.way == WayOut::Sighup ? SIGHUP : c.way == WayOut::Sigint ? SIGINT : SIGTERM);
  }
#endif
  if (!status) status = terminal.WaitExit(Millis(5000));
  ASSERT_TRUE(status.has_value()) << "voroveze --tty did not end\n" << terminal.ScreenText();
  if (c.way == WayOut::Exit || c.way == WayOut::CtrlD || c.way == WayOut::MenuExit) {
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
  }
  if (c.way == WayOut::CrashSignal) {
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGSEGV) << "wait status " << *status;
  }
  EXPECT_EQ(vz::pty::SettingsDifference(terminal.SettingsBefore(), terminal.SettingsNow()), "");
  EXPECT_FALSE(terminal.AltScreen()) << "the alternate screen was not left";
  EXPECT_TRUE(terminal.CursorVisible()) << "the cursor was left hidden";
}

INSTANTIATE_TEST_SUITE_P(WaysOut, WayOutTest, ::testing::ValuesIn(kWayOutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The debug panel: F12 puts it beside the console where the terminal is wide
// enough; F9 on a listed line sets a breakpoint, the run stops there and the
// panel shows the line with its statement inverted and the variables; the
// letters step and continue; = sets a value.
TEST(DebugPanel, StopsAtABreakpointAndSteps) {
  Face face(24, 100);
  START_FACE(face);
  PtyTerminal& terminal = face.Terminal();
  const std::optional<Position> console = face.Origin();
  face.Type("10 for I=1 to 2{enter}20 A=A+I:B=B+1{enter}30 next:print A;\",\";B{enter}");
  ASSERT_TRUE(face.WaitForConsoleText("30 next"));
  terminal.Send("\x1b[24~"); // F12
  ASSERT_TRUE(terminal.WaitForText("DEBUG  not running")) << terminal.ScreenText();
  EXPECT_EQ(terminal.Find("DEBUG")->column, 100 - 40 + 1);
  // The console moved left to make room: its banner stands further left.
  ASSERT_TRUE(terminal.WaitUntil([&] {
    return face.WaitForConsole(Millis(100)) && face.Origin().column < console->column;
  })) << terminal.ScreenText();
  face.Type("list 20{enter}");
  ASSERT_TRUE(face.WaitForConsoleText("list 20"));
  terminal.Press(Key::Up);
  terminal.Send("\x1b[20~"); // F9
  terminal.Press(Key::Down);
  face.Type("run{enter}");
  ASSERT_TRUE(terminal.WaitForText("DEBUG  paused in 20")) << terminal.ScreenText();
  ASSERT_TRUE(terminal.WaitForText("*    1>20 A=A+I:B=B+1")) << terminal.ScreenText();
  // The statement about to run is inverted, the rest of the line is not.
  const Position line = *terminal.Find("1>20 A=A+I");
  const int statement = line.column + 5; // the A of A=A+I
  EXPECT_EQ(terminal.CellAt(line.row, statement).text, "A");
  EXPECT_NE(terminal.CellAt(line.row, statement).ShownBackground(),
            terminal.CellAt(line.row, line.column).ShownBackground());
  EXPECT_EQ(terminal.CellAt(line.row, statement + 6).ShownBackground(),
            terminal.CellAt(line.row, line.column).ShownBackground());
  EXPECT_TRUE(terminal.ScreenHolds("I=1")) << terminal.ScreenText();
  terminal.Send("s"); // one statement: A=A+I ran
  ASSERT_TRUE(terminal.WaitForText("A=1")) << terminal.ScreenText();
  terminal.Send("=");
  terminal.Send("A=100\r");
  ASSERT_TRUE(terminal.WaitForText("A=100")) << terminal.ScreenText();
  terminal.Send("b"); // clears the breakpoint on the line shown
  terminal.Send("c");
  EXPECT_TRUE(face.WaitForConsoleText("102,2")) << terminal.ScreenText();
  EXPECT_TRUE(terminal.WaitForText("DEBUG  not running")) << terminal.ScreenText(); // back at OK
  terminal.Send("\x1b[24~");                                                        // F12 closes it
  EXPECT_TRUE(terminal.WaitUntil([&] { return !terminal.ScreenHolds("DEBUG"); })) << terminal.ScreenText();
}

// A step key pressed again while the stepped statement still waits for a
// character is the panel's, not the program's: the character typed next
// answers it, and the step stops after it.
TEST(DebugPanel, AStepKeyPressedBeforeTheStepLandsIsNotTypedIntoTheProgram) {
  Face face(24, 100);
  START_FACE(face);
  PtyTerminal& terminal = face.Terminal();
  face.Type("10 B=waitchar:print B{enter}");
  ASSERT_TRUE(face.WaitForConsoleText("10 B=waitchar"));
  const std::optional<Position> console = face.Origin();
  terminal.Send("\x1b[24~"); // F12
  ASSERT_TRUE(terminal.WaitForText("DEBUG  not running")) << terminal.ScreenText();
  // The console moved left to make room.
  ASSERT_TRUE(terminal.WaitUntil([&] {
    return face.WaitForConsole(Millis(100)) && face.Origin().column < console->column;
  })) << terminal.ScreenText();
  terminal.Send("\x1b[19~"); // F8: the next run pauses at its first statement
  face.Type("cls:run{enter}");
  ASSERT_TRUE(terminal.WaitForText("DEBUG  paused in 10")) << terminal.ScreenText();
  terminal.Send("s"); // into waitchar
  ASSERT_TRUE(terminal.WaitForText("DEBUG  running")) << terminal.ScreenText();
  ASSERT_TRUE(face.WaitForCursorAt(0, 0)); // waitchar asks
  terminal.Send("s");
  terminal.Send("x");
  ASSERT_TRUE(terminal.WaitForText("DEBUG  paused in 10")) << terminal.ScreenText();
  EXPECT_TRUE(terminal.ScreenHolds("B=120")) << terminal.ScreenText();
  terminal.Send("c");
  EXPECT_TRUE(face.WaitForConsoleRow("120")) << terminal.ScreenText();
}

// Too narrow for both, the panel stands over the console's right part.
TEST(DebugPanel, OverTheConsoleInANarrowTerminal) {
  Face face(24, 60);
  START_FACE(face);
  PtyTerminal& terminal = face.Terminal();
  terminal.Send("\x1b[24~");
  ASSERT_TRUE(terminal.WaitForText("DEBUG  not running")) << terminal.ScreenText();
  EXPECT_EQ(terminal.Find("DEBUG")->column, 60 - 40 + 1);
  EXPECT_EQ(face.ConsoleChar(0, 0), "V"); // the console stays where it was, left of the panel
}

// Paused with the variables, the locals and @ at their widest and four frames
// on the stack, every part of the panel stands within the terminal's rows and
// the panel's columns, beside the console or over it: nothing is cut off below
// the keys, however tall the variables' cells make it.
struct PanelFitCase {
  const char* name;
  int rows, columns;
  bool beside; // the panel stands beside the console (else over it, above the soft keys)
};

class DebugPanelFit : public ::testing::TestWithParam<PanelFitCase> {};

TEST_P(DebugPanelFit, ShowsEveryPartWithinItsRows) {
  const PanelFitCase& c = GetParam();
  Face face(c.rows, c.columns);
  std::string program;
  int number = 10;
  const auto assign = [&](char first, int count) {
    for (int i = 0; i < count; i += 3, number += 10) {
      program += std::to_string(number) + " ";
      for (int j = i; j < std::min(i + 3, count); ++j)
        program += std::string(j > i ? ":" : "") + static_cast<char>(first + j) + "=-32767";
      program += "\n";
    }
  };
  assign('A', 26);
  program += "100 for I=0 to 9:@(I)=-32767:next\n110 gosub 1000\n120 end\n";
  program += "1000 for J=1 to 2:gosub 2000:next:return\n";
  number = 2000;
  assign('a', 26);
  program += "2100 for K=1 to 3\n2110 print K\n2120 next:return\n";
  vz::testing::WriteBytes(face.Folder() / "wide.bas", program);
  START_FACE(face);
  PtyTerminal& terminal = face.Terminal();
  face.Type("load \"wide.bas\"{enter}");
  ASSERT_TRUE(face.WaitForConsoleRow("OK")) << terminal.ScreenText();
  face.Type("cls:list 2110{enter}");
  ASSERT_TRUE(face.WaitForConsoleText("2110 print K"));
  terminal.Send("\x1b[24~"); // F12
  ASSERT_TRUE(terminal.WaitForText("DEBUG  not running")) << terminal.ScreenText();
  terminal.Press(Key::Up);
  terminal.Send("\x1b[20~"); // F9
  terminal.Press(Key::Down);
  face.Type("run{enter}");
  ASSERT_TRUE(terminal.WaitForText("DEBUG  paused in 2110")) << terminal.ScreenText();
  const int panelLeft = c.columns - 40;
  const int keysRow = c.beside ? c.rows - 2 : c.rows - 3;
  ASSERT_TRUE(terminal.WaitForText("S-F8/o over")) << terminal.ScreenText();
  EXPECT_EQ(terminal.Find("S-F8/o over")->row, keysRow + 1) << terminal.ScreenText();
  EXPECT_EQ(terminal.Find("F5/c cont")->row, keysRow) << terminal.ScreenText();
  for (const char* part : {"DEBUG  paused in 2110", "1>2110 print K", "A=-32767", "Z=-32767", "a=-32767", "z=-32767",
                           "stack: ", "gosub>1000 for K to 3 step 1", "@(0)..: -32767"}) {
    const std::optional<Position> at = terminal.Find(part);
    ASSERT_TRUE(at.has_value()) << part << " is not shown\n" << terminal.ScreenText();
    EXPECT_LT(at->row, keysRow) << part << "\n" << terminal.ScreenText();
    EXPECT_GT(at->column, panelLeft - 1) << part << "\n" << terminal.ScreenText();
  }
  // Whole elements only: the row ends with a value, not a part of one.
  std::string elements = terminal.FoldedRowText(terminal.Find("@(0)..:")->row);
  while (!elements.empty() && elements.back() == ' ') elements.pop_back();
  EXPECT_TRUE(elements.ends_with("-32767")) << elements;
}

INSTANTIATE_TEST_SUITE_P(Sizes, DebugPanelFit,
                         ::testing::Values(PanelFitCase{"BesideAt80x24", 24, 80, true},
                                           PanelFitCase{"OverAt60x24", 24, 60, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: terminal_face_tests VOROVEZE_BINARY EXAMPLES_FOLDER [gtest options]\n");
    return 2;
  }
  binary = fs::absolute(argv[1]).string();
  examples = fs::absolute(argv[2]);
  return RUN_ALL_TESTS();
}
