// A program running in a pseudo-terminal of a given size, whose output is fed to a
// terminal emulator (libvterm), so that a test reads the screen a person would see:
// the text of each cell, its colours as RGB, the cursor, the alternate screen.
//
// Everything happens on the caller's thread: the screen only changes inside Pump()
// and the Wait* calls, which read what the program wrote and answer the terminal
// queries the emulator answers (cursor position, device attributes) back into the
// pty. The harness keeps its own descriptor of the terminal's program side open, so
// the terminal's settings can still be read after the program has ended.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace vz::pty {

struct EmulatorCallbacks;
using Millis = std::chrono::milliseconds;

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
std::string ToString(const Rgb& colour); // "#rrggbb"

// The colours the emulator draws with when the program sets none.
inline constexpr Rgb kDefaultForeground{0xe5, 0xe5, 0xe5};
inline constexpr Rgb kDefaultBackground{0x10, 0x10, 0x10};

struct Cell {
  std::string text; // UTF-8; "" for an empty cell and for the right half of a wide one
  int width = 1;    // 2 for a wide character's left half
  Rgb foreground;   // as set by the program, before reverse video
  Rgb background;
  bool defaultForeground = true;
  bool defaultBackground = true;
  bool reverse = false;
  bool bold = false;
  // The colours as shown, reverse video applied.
  Rgb ShownForeground() const { return reverse ? background : foreground; }
  Rgb ShownBackground() const { return reverse ? foreground : background; }
};

struct Position {
  int row = 0, column = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

// Keys sent as the terminal would encode them in its present modes (application
// cursor keys included).
enum class Key { Up, Down, Left, Right, Home, End, Delete, Backspace, Enter, Tab, Escape, F10 };

struct Launch {
  std::vector<std::string> argv; // argv[0] is an absolute path
  std::filesystem::path folder;  // the working folder
  int rows = 24, columns = 80;
  // Changes to the harness's environment: a value sets the variable, none removes
  // it. DISPLAY and WAYLAND_DISPLAY are always removed.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  // A limit on the program's address space (bytes), so that a runaway allocation
  // fails instead of taking the machine's memory.
  std::optional<unsigned long long> addressSpaceLimit;
};

class PtyTerminal {
public:
  PtyTerminal();
  ~PtyTerminal(); // a program still running is killed (SIGKILL) and reaped
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Starts the program; false with `error` set when the terminal or the process
  // cannot be made. One program per harness.
  bool Start(const Launch& launch, std::string* error = nullptr);

  // Input, as typed into the terminal.
  void Send(std::string_view bytes);
  void Press(Key key, bool control = false);
  void Paste(std::string_view text); // bracketed when the program asked for it

  // Reads what the program wrote within `wait` (none: only what is there) and
  // updates the screen; false when nothing came.
  bool Pump(Millis wait = Millis(0));
  // Pumps until `condition` holds or `timeout` passes; whether it holds.
  bool WaitUntil(const std::function<bool()>& condition, Millis timeout = Millis(5000));
  bool WaitForText(std::string_view text, Millis timeout = Millis(5000));
  // Pumps until the program has written nothing for `quiet`, at most `timeout`.
  bool WaitForQuiet(Millis quiet = Millis(150), Millis timeout = Millis(5000));

  // The screen.
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  Cell CellAt(int row, int column) const;
  // A row's text: each cell's text, empty cells as blanks, the right half of a wide
  // character left out. Trailing blanks are kept.
  std::string RowText(int row) const;
  // The same with full-width forms U+FF01..U+FF5E read as ASCII and U+3000 as a
  // blank, so that full-width text can be compared with ASCII.
  std::string FoldedRowText(int row) const;
  std::string ScreenText() const;                            // folded rows, trailing blanks cut, joined by '\n'
  bool ScreenHolds(std::string_view text) const;             // within one folded row
  std::optional<Position> Find(std::string_view text) const; // first folded match
  Position Cursor() const;
  bool CursorVisible() const { return cursorVisible_; }
  bool AltScreen() const { return altScreen_; }
  int Bells() const { return bells_; }
  const std::string& Output() const { return output_; } // every byte the program wrote

  // Changes the terminal's size (the program gets SIGWINCH).
  void Resize(int rows, int columns);
  // Tells the program a size without changing the emulated screen, as a terminal
  // that reports a bogus size would.
  void ReportSize(int rows, int columns);

  // The program.
  pid_t Pid() const { return pid_; }
  bool Signal(int signal) const;
  bool Running();
  // Whether the program is stopped (by SIGSTOP or the like) now.
  bool Stopped() const;
  // Waits for the end, pumping the output meanwhile; the wait status.
  std::optional<int> WaitExit(Millis timeout = Millis(5000));

  // The terminal's settings before the start and now.
  const termios& SettingsBefore() const { return before_; }
  termios SettingsNow() const;

private:
  void Feed(const char* bytes, std::size_t count);
  void WriteToProgram(const char* bytes, std::size_t count);
  friend struct EmulatorCallbacks;
  bool Reap(bool block);

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int rows_ = 24, columns_ = 80;
  int master_ = -1;
  int programSide_ = -1;
  pid_t pid_ = -1;
  std::optional<int> status_;
  termios before_{};
  bool altScreen_ = false;
  bool cursorVisible_ = true;
  int bells_ = 0;
  std::string output_;
};

// Describes the differences between two terminal settings that matter to a
// program that changed them ("" when none): the flags of each word and the
// control characters VMIN, VTIME, VINTR, VEOF.
std::string SettingsDifference(const termios& before, const termios& after);

} // namespace vz::pty
