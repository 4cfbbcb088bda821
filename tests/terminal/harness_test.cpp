// The pseudo-terminal harness itself, against small shell fixtures whose screen is
// known: what it reads of cells, colours and the cursor, how keys are encoded,
// the queries it answers, resizing, the program's end, and the terminal's settings
// and alternate screen after it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <string>

#include "tests/support/files.h"
#include "tests/terminal/pty_terminal.h"

namespace {

using vz::pty::Key;
using vz::pty::Millis;
using vz::pty::Position;
using vz::pty::PtyTerminal;
using vz::pty::Rgb;

// The folder is declared before the terminal, so it is destroyed after it, and the program's
// working folder outlives the terminal object.
struct Fixture {
  vz::testing::TemporaryFolder folder{"vz-terminal"};
  PtyTerminal terminal;

  // Runs `script` with bash in a 24 x 80 terminal.
  void Start(const std::string& script, vz::pty::Launch launch = {}) {
    launch.argv = {"/bin/bash", "-c", script};
    launch.folder = folder.Path();
    // The defaults apply only when the caller gave no variables at all. A caller that passes a
    // list must name TERM itself, because nothing is merged in.
    if (launch.environment.empty()) launch.environment = {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}};
    std::string error;
    // A fatal assertion returns from this helper only. The calling test runs on, so its own first
    // wait is what stops it.
    ASSERT_TRUE(terminal.Start(launch, &error)) << error;
  }
};

// --- cells, colours and the cursor --------------------------------------------

struct CellCase {
  const char* name;
  // The doubled backslashes leave the escapes for the shell's printf to interpret. The text
  // becomes a single-quoted printf format, so it must hold no single quote and no bare percent
  // sign.
  const char* output; // what the fixture prints
  // Counted from zero, while the escape sequences count from one: "\033[3;5H" puts the next
  // character at row 2, column 4.
  int row, column;    // the cell looked at
  const char* text;
  int width;
  // The colours after reverse video is applied, so the "reverse" case expects the two colours it
  // sets to be swapped.
  Rgb shownForeground, shownBackground;
};

constexpr Rgb kFg = vz::pty::kDefaultForeground;
constexpr Rgb kBg = vz::pty::kDefaultBackground;

// Palette colours follow the 6x6x6 cube that starts at 16: 196 = 16 + 36*5 is pure red, and 21 =
// 16 + 5 is pure blue. A full-width character fills two columns, so the second one starts at
// column 2, and column 1, the right half of the first, reads as empty text of width 1.
const CellCase kCellCases[] = {
    {"plain", "ab", 0, 1, "b", 1, kFg, kBg},
    {"truecolour", "\\033[38;2;1;2;3;48;2;200;100;50mX", 0, 0, "X", 1, {1, 2, 3}, {200, 100, 50}},
    {"palette256", "\\033[38;5;196;48;5;21mR", 0, 0, "R", 1, {255, 0, 0}, {0, 0, 255}},
    {"reverse", "\\033[38;2;9;9;9;48;2;250;250;250;7mV", 0, 0, "V", 1, {250, 250, 250}, {9, 9, 9}},
    {"positioned", "\\033[3;5Hq", 2, 4, "q", 1, kFg, kBg},
    {"wideLeftHalf", "\\uff21\\uff22", 0, 2, "\xef\xbc\xa2", 2, kFg, kBg},
    {"wideRightHalf", "\\uff21\\uff22", 0, 1, "", 1, kFg, kBg},
    {"upperHalfBlock",
     "\\033[38;2;10;20;30;48;2;40;50;60m\\u2580",
     0,
     0,
     "\xe2\x96\x80",
     1,
     {10, 20, 30},
     {40, 50, 60}},
};

class CellTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellTest, ReadsWhatTheProgramDrew) {
  const CellCase& c = GetParam();
  Fixture f;
  // "done" is printed last and on the bottom row, away from the cells under test. Once it is seen,
  // everything printed before it has been taken in too. The sleep keeps the program running while
  // the cell is read.
  f.Start(std::string("printf '") + c.output + "'; printf '\\033[24;1Hdone'; sleep 5");
  ASSERT_TRUE(f.terminal.WaitForText("done")) << f.terminal.ScreenText();
  const vz::pty::Cell cell = f.terminal.CellAt(c.row, c.column);
  EXPECT_EQ(cell.text, c.text);
  EXPECT_EQ(cell.width, c.width);
  EXPECT_EQ(ToString(cell.ShownForeground()), ToString(c.shownForeground));
  EXPECT_EQ(ToString(cell.ShownBackground()), ToString(c.shownBackground));
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cells, CellTest, ::testing::ValuesIn(kCellCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Screen, RowsFoldFullWidthFormsAndFindGivesTheTerminalColumn) {
  Fixture f;
  // Output starts at row 1, column 2. O fills columns 2-3, K 4-5, the ideographic space 6-7, and x
  // lands on column 8.
  f.Start("printf '\\033[2;3H\\uff2f\\uff2b\\u3000x'; sleep 5");
  ASSERT_TRUE(f.terminal.WaitForText("OK x"));
  EXPECT_EQ(f.terminal.RowText(1).substr(0, 2), "  ");
  // Folded, each wide character counts as one, so x is at index 5 here although its terminal
  // column is 8.
  EXPECT_EQ(f.terminal.FoldedRowText(1).substr(0, 7), "  OK x ");
  // Each full-width character takes two terminal columns.
  EXPECT_EQ(f.terminal.Find("K"), (Position{1, 4}));
  EXPECT_EQ(f.terminal.Find("x"), (Position{1, 8}));
  // The wide space folds to an ordinary space and is not dropped, so the text without it does not
  // match.
  EXPECT_FALSE(f.terminal.Find("OKx").has_value());
}

TEST(Screen, CursorVisibilityAndBell) {
  Fixture f;
  f.Start("printf '\\033[?25l\\a\\033[7;9Hz'; sleep 5");
  ASSERT_TRUE(f.terminal.WaitForText("z"));
  EXPECT_FALSE(f.terminal.CursorVisible());
  EXPECT_EQ(f.terminal.Bells(), 1);
  // The z is drawn at row 6, column 8, and the cursor then rests one column to its right.
  EXPECT_EQ(f.terminal.Cursor(), (Position{6, 9}));
}

// --- waiting ------------------------------------------------------------------

TEST(Waiting, TextThatComesLaterIsWaitedFor) {
  Fixture f;
  f.Start("sleep 0.3; echo late; sleep 5");
  // Holds only while the script is still in its first 0.3 seconds of sleep, so nothing slow may
  // come before it.
  EXPECT_FALSE(f.terminal.ScreenHolds("late"));
  EXPECT_TRUE(f.terminal.WaitForText("late"));
}

TEST(Waiting, TextThatNeverComesEndsTheWaitWithFalse) {
  Fixture f;
  f.Start("echo something; sleep 5");
  // The 300 ms also give the script time to print "something", which the next check looks for
  // without waiting.
  EXPECT_FALSE(f.terminal.WaitForText("nothing", Millis(300)));
  EXPECT_TRUE(f.terminal.ScreenHolds("something"));
}

// --- input --------------------------------------------------------------------

TEST(Input, BytesReachTheProgramAsTyped) {
  Fixture f;
  f.Start("read -r line; echo \"got:$line\"; sleep 5");
  // The carriage return is what Enter sends. The terminal's input translation turns it into the
  // newline that ends the shell's read.
  f.terminal.Send("hello world\r");
  // The "got:" prefix tells the program's answer from the terminal's own echo of the typed text.
  EXPECT_TRUE(f.terminal.WaitForText("got:hello world")) << f.terminal.ScreenText();
}

struct KeyCase {
  const char* name;
  bool applicationCursorKeys;
  Key key;
  bool control;
  // Three bytes are enough to tell these cases apart. Longer sequences are cut: Delete sends 1b 5b
  // 33 7e, and the final 7e is not compared.
  const char* bytes; // as od -An -tx1 prints them, the first three
};

const KeyCase kKeyCases[] = {
    {"upNormal", false, Key::Up, false, "1b 5b 41"},     {"upApplication", true, Key::Up, false, "1b 4f 41"},
    {"leftNormal", false, Key::Left, false, "1b 5b 44"}, {"f10", false, Key::F10, false, "1b 5b 32"},
    {"delete", false, Key::Delete, false, "1b 5b 33"},
};

class KeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTest, IsEncodedForTheTerminalsMode) {
  const KeyCase& c = GetParam();
  Fixture f;
  const std::string mode = c.applicationCursorKeys ? "\\033[?1h" : "\\033[?1l";
  // Raw mode and the cursor-key mode are set before "ready" is printed, so a key pressed after
  // that word is neither echoed nor held back for a newline. dd ends after exactly three bytes.
  f.Start("stty raw -echo; printf '" + mode +
          "ready'; b=$(dd bs=1 count=3 2>/dev/null | od -An -tx1); printf '\\r\\nkey:%s\\r\\n' \"$b\"; sleep 5");
  ASSERT_TRUE(f.terminal.WaitForText("ready"));
  f.terminal.Press(c.key, c.control);
  // od puts a space before each byte, hence the space after "key:".
  EXPECT_TRUE(f.terminal.WaitForText(std::string("key: ") + c.bytes)) << f.terminal.ScreenText();
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Input, ACursorPositionQueryIsAnswered) {
  Fixture f;
  // The query is sent with the cursor at row 3, column 5, so the reply is ESC [3;5R. read stops at
  // the R and drops it, and the expansion removes the leading ESC, which leaves "[3;5".
  f.Start(
      "stty raw -echo; printf '\\033[3;5H\\033[6n'; IFS= read -rs -d R reply; "
      "printf '\\033[10;1Hreply=%s.' \"${reply#?}\"; sleep 5");
  EXPECT_TRUE(f.terminal.WaitForText("reply=[3;5.")) << f.terminal.ScreenText();
}

TEST(Input, APasteIsBracketedWhenTheProgramAsks) {
  Fixture f;
  // Eight bytes are the six of the opening marker ESC [200~ plus "ab"; the closing marker is not
  // read. od -c shows ESC as 033, and tr squeezes its padding to single spaces.
  f.Start(
      "stty raw -echo; printf '\\033[?2004hready'; b=$(dd bs=1 count=8 2>/dev/null | od -An -c | tr -s ' '); "
      "printf '\\r\\npaste:%s\\r\\n' \"$b\"; sleep 5");
  ASSERT_TRUE(f.terminal.WaitForText("ready"));
  f.terminal.Paste("ab");
  EXPECT_TRUE(f.terminal.WaitForText("paste: 033 [ 2 0 0 ~ a b")) << f.terminal.ScreenText();
}

// --- environment and folder ---------------------------------------------------

TEST(Launching, TheTestSetsAndRemovesVariables) {
  Fixture f;
  vz::pty::Launch launch;
  // An empty optional removes the variable. The script's "-" expansions give their fallback only
  // for an unset variable, not for one set to an empty string. DISPLAY is not listed here and is
  // still expected to be unset.
  launch.environment = {{"TERM", "xterm-256color"}, {"COLORTERM", std::nullopt}, {"VZ_PROBE", "7"}};
  f.Start("printf '%s|%s|%s|%s|' \"$TERM\" \"${COLORTERM-unset}\" \"$VZ_PROBE\" \"${DISPLAY-nodisplay}\"; sleep 5",
          launch);
  ASSERT_TRUE(f.terminal.WaitForText("xterm-256color|unset|7|nodisplay|")) << f.terminal.ScreenText();
}

TEST(Launching, TheProgramRunsInTheScratchFolderOnAControllingTerminal) {
  Fixture f;
  f.Start("printf 'pwd=%s\\r\\ntty=%s\\r\\n' \"$(pwd -P)\" \"$(tty >/dev/null && echo yes)\"; sleep 5");
  // Both sides resolve symbolic links, pwd through -P, so the paths match even when the temporary
  // folder is reached through a link.
  const std::string folder = std::filesystem::canonical(f.folder.Path()).string();
  EXPECT_TRUE(f.terminal.WaitForText("pwd=" + folder)) << f.terminal.ScreenText();
  EXPECT_TRUE(f.terminal.WaitForText("tty=yes")) << f.terminal.ScreenText();
}

TEST(Launching, ARelativeProgramNameIsRefusedAndAMissingProgramEndsWith127) {
  PtyTerminal relative;
  std::string error;
  // The launch values are given by position, so they depend on the order of Launch's members.
  EXPECT_FALSE(relative.Start({{"bash"}, {}, 24, 80, {}, {}}, &error));
  EXPECT_FALSE(error.empty());

  PtyTerminal missing;
  // Starting succeeds even though the program cannot be run. The failure shows up only as exit
  // status 127, the shell's convention for a command not found.
  ASSERT_TRUE(missing.Start({{"/nonexistent/program"}, {}, 24, 80, {}, {}}, &error)) << error;
  const auto status = missing.WaitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 127);
}

// --- resizing, signals, the end -------------------------------------------------

TEST(Resizing, TheProgramGetsTheNewSizeAndSigwinch) {
  Fixture f;
  // bash runs a trap only after the current foreground command ends, so the loop sleeps in short
  // steps. One long sleep would hold back the size report.
  f.Start(
      "trap 'printf \"size %s\\r\\n\" \"$(stty size)\"' WINCH; printf 'ready\\r\\n'; "
      "while :; do sleep 0.05; done");
  ASSERT_TRUE(f.terminal.WaitForText("ready"));
  f.terminal.Resize(30, 100);
  EXPECT_EQ(f.terminal.Rows(), 30);
  EXPECT_EQ(f.terminal.Columns(), 100);
  EXPECT_TRUE(f.terminal.WaitForText("size 30 100")) << f.terminal.ScreenText();
  f.terminal.Send("\x1b[8;1H"); // harmless input; the fixture does not read
  // The loop never ends by itself. SIGTERM has no trap, so it kills the shell, and the status
  // reports a signal instead of an exit code.
  EXPECT_TRUE(f.terminal.Signal(SIGTERM));
  const auto status = f.terminal.WaitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFSIGNALED(*status));
  EXPECT_EQ(WTERMSIG(*status), SIGTERM);
}

TEST(Signals, AStoppedProgramIsSeenStoppedAndGoesOnAfterSigcont) {
  Fixture f;
  f.Start("printf 'before\\r\\n'; kill -STOP $$; printf 'after\\r\\n'; sleep 5");
  ASSERT_TRUE(f.terminal.WaitForText("before"));
  // "before" is printed ahead of the kill, so seeing it does not prove the shell has stopped yet;
  // the stop needs its own wait.
  EXPECT_TRUE(f.terminal.WaitUntil([&] { return f.terminal.Stopped(); }));
  EXPECT_FALSE(f.terminal.ScreenHolds("after"));
  EXPECT_TRUE(f.terminal.Signal(SIGCONT));
  EXPECT_TRUE(f.terminal.WaitForText("after"));
  EXPECT_FALSE(f.terminal.Stopped());
}

// What a script leaves behind when it ends: its exit code, whether the terminal settings differ
// from those before the start, and whether the alternate screen is still on.
struct EndCase {
  const char* name;
  const char* script;
  int exitCode;
  bool settingsChanged;
  bool altScreenLeftOn;
};

const EndCase kEndCases[] = {
    {"untouched", "exit 0", 0, false, false},
    {"exitCode", "exit 3", 3, false, false},
    {"rawLeftBehind", "stty raw -echo; exit 0", 0, true, false},
    {"rawRestored", "s=$(stty -g); stty raw -echo; stty \"$s\"; exit 0", 0, false, false},
    {"altScreenLeftOn", "printf '\\033[?1049h'; exit 0", 0, false, true},
    {"altScreenLeft", "printf '\\033[?1049halt\\033[?1049l'; exit 0", 0, false, false},
};

class EndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndTest, SettingsAndScreenAfterTheEndAreRead) {
  const EndCase& c = GetParam();
  Fixture f;
  f.Start(c.script);
  const auto status = f.terminal.WaitExit();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), c.exitCode);
  // Settings belong to the terminal and not to the process, so a change outlives the program. An
  // empty difference means they are as they were before the start.
  const std::string difference = vz::pty::SettingsDifference(f.terminal.SettingsBefore(), f.terminal.SettingsNow());
  EXPECT_EQ(!difference.empty(), c.settingsChanged) << difference;
  EXPECT_EQ(f.terminal.AltScreen(), c.altScreenLeftOn);
}

INSTANTIATE_TEST_SUITE_P(Ends, EndTest, ::testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AltScreen, LeavingItShowsTheMainScreenAgain) {
  Fixture f;
  // The 0.2 second pause is the window in which the alternate screen can be observed; the checks
  // up to its end must fit into it.
  f.Start("printf 'main\\r\\n\\033[?1049h'; printf 'alternate'; sleep 0.2; printf '\\033[?1049l'; sleep 5");
  ASSERT_TRUE(f.terminal.WaitUntil([&] { return f.terminal.AltScreen(); }));
  ASSERT_TRUE(f.terminal.WaitForText("alternate"));
  EXPECT_FALSE(f.terminal.ScreenHolds("main"));
  ASSERT_TRUE(f.terminal.WaitUntil([&] { return !f.terminal.AltScreen(); }));
  EXPECT_TRUE(f.terminal.ScreenHolds("main"));
  EXPECT_FALSE(f.terminal.ScreenHolds("alternate"));
}

TEST(Output, AProgramThatWritesMuchWhileItsInputWaitsDoesNotStallTheHarness) {
  Fixture f;
  f.Start("stty -echo; seq 1 20000; printf 'end\\r\\n'; read -r x; echo \"read:${#x}\"; sleep 5");
  // Sent without waiting for "end", so the line can sit unread while the numbers are still being
  // printed. The script counts the characters it read, which shows that none of the 2000 were
  // lost.
  f.terminal.Send(std::string(2000, 'y') + "\r");
  EXPECT_TRUE(f.terminal.WaitForText("read:2000", Millis(10000))) << f.terminal.ScreenText();
  EXPECT_NE(f.terminal.Output().find("19999"), std::string::npos);
}

} // namespace
