/*
 * Starts one program on a new pseudo-terminal and mirrors its screen in a libvterm emulator. Start
 * builds the emulator, opens the pty and forks. Program output is then read from the non-blocking
 * master descriptor and handed to Feed, which both logs the raw bytes and updates the emulated
 * screen. Traffic the other way, whether typed text, encoded keys or the emulator's own replies,
 * goes through WriteToProgram. Screen queries read only the emulator's state, so they show what
 * has been pumped so far. The child's wait status is collected once by Reap and kept in status_,
 * which the process queries consult.
 */
#include "tests/terminal/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace vz::pty {

namespace {

using Clock = std::chrono::steady_clock;

VTermColor ColourOf(const Rgb& rgb) {
  VTermColor colour;
  vterm_color_rgb(&colour, rgb.r, rgb.g, rgb.b);
  return colour;
}

// Appends one code point as one to four UTF-8 bytes: the lead byte carries the length mark and top
// bits, each following byte six more bits. U+00E9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
void AppendUtf8(std::string& text, std::uint32_t code) {
  if (code < 0x80) {
    text.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    text.push_back(static_cast<char>(0xC0 | (code >> 6)));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    text.push_back(static_cast<char>(0xE0 | (code >> 12)));
    text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    text.push_back(static_cast<char>(0xF0 | (code >> 18)));
    text.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Full-width forms lie at a constant distance from ASCII, so a subtraction is enough: U+FF21
// becomes 0xFF21 - 0xFF01 + 0x21 = 0x41, 'A'. The ideographic space lies outside that range and
// needs its own case.
std::uint32_t Folded(std::uint32_t code) {
  if (code >= 0xFF01 && code <= 0xFF5E) return code - 0xFF01 + 0x21;
  if (code == 0x3000) return 0x20;
  return code;
}

std::string RtrimBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

} // namespace

// The emulator's callbacks, bound to the harness that owns it.
struct EmulatorCallbacks {
  // Receives every byte the emulator wants to send: replies to queries made during Feed as well as
  // the encodings produced by Press and Paste.
  static void Output(const char* bytes, size_t count, void* user) {
    static_cast<PtyTerminal*>(user)->WriteToProgram(bytes, count);
  }
  // Only two properties are recorded; the others are accepted and ignored. The return value 1
  // tells libvterm the change was handled.
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<PtyTerminal*>(user);
    if (prop == VTERM_PROP_ALTSCREEN) self->altScreen_ = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean != 0;
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<PtyTerminal*>(user)->bells_;
    return 1;
  }
  // The entries are matched by position, so the two handlers must stay in the fourth and fifth
  // places of libvterm's callback struct.
  static constexpr VTermScreenCallbacks kScreen = {
      nullptr, nullptr, nullptr, &SetTermProp, &Bell, nullptr, nullptr, nullptr,
  };
};

std::string ToString(const Rgb& colour) {
  // Seven characters and the terminating null fill the buffer exactly.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.r, colour.g, colour.b);
  return text;
}

PtyTerminal::PtyTerminal() = default;

PtyTerminal::~PtyTerminal() {
  // Once status_ is set the process has been reaped and the system may give its number to another
  // process, so no signal is sent then. SIGKILL also ends a stopped program, which lets the
  // blocking wait finish.
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    Reap(true);
  }
  if (master_ >= 0) ::close(master_);
  if (programSide_ >= 0) ::close(programSide_);
  if (vt_ != nullptr) vterm_free(vt_);
}

// Returns true once the fork succeeds, which does not yet mean the program runs: a failed step in
// the child shows up later as exit code 126 (setup) or 127 (exec) from WaitExit.
bool PtyTerminal::Start(const Launch& launch, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why + (errno != 0 ? std::string(": ") + std::strerror(errno) : "");
    return false;
  };
  if (pid_ > 0) return fail("a program was started already");
  if (launch.argv.empty() || launch.argv[0].empty() || launch.argv[0][0] != '/') {
    // Clearing errno keeps an unrelated system error text out of this message.
    errno = 0;
    return fail("the program must be named by an absolute path");
  }
  rows_ = launch.rows;
  columns_ = launch.columns;

  vt_ = vterm_new(rows_, columns_);
  if (vt_ == nullptr) return fail("cannot make the emulator");
  vterm_set_utf8(vt_, 1);
  // The output callback and the screen callbacks are in place before any program output is fed, so
  // no reply, bell or mode change is missed.
  vterm_output_set_callback(vt_, &EmulatorCallbacks::Output, this);
  screen_ = vterm_obtain_screen(vt_);
  // Without this libvterm keeps no separate alternate buffer for the screen.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_set_callbacks(screen_, &EmulatorCallbacks::kScreen, this);
  VTermState* state = vterm_obtain_state(vt_);
  const VTermColor foreground = ColourOf(kDefaultForeground);
  const VTermColor background = ColourOf(kDefaultBackground);
  // The default colours are set before the reset, so the screen is initialised with them and unset
  // cells resolve to known RGB values.
  vterm_state_set_default_colors(state, &foreground, &background);
  vterm_screen_reset(screen_, 1);

  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  // Passing the size here means the program finds the right dimensions at its first query, with no
  // SIGWINCH needed.
  if (::openpty(&master_, &programSide_, nullptr, nullptr, &size) != 0) return fail("cannot open a pty");
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(programSide_, F_SETFD, FD_CLOEXEC);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  // Taken before the fork, so the program cannot have changed anything yet; this is the baseline
  // for SettingsDifference.
  if (::tcgetattr(programSide_, &before_) != 0) return fail("cannot read the terminal's settings");

  // Everything the child needs is made before the fork: it only execs.
  std::vector<std::string> words = launch.argv;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables;
  // Tells whether an inherited entry must be dropped. With {TERM: "xterm", LANG: none} both
  // inherited entries are skipped here, and the later loop adds back only TERM=xterm, so no name
  // appears twice.
  auto changed = [&](std::string_view entry) {
    const std::string_view name = entry.substr(0, entry.find('='));
    if (name == "DISPLAY" || name == "WAYLAND_DISPLAY") return true;
    for (const auto& [key, value] : launch.environment) {
      if (key == name) return true;
    }
    return false;
  };
  for (char** e = environ; *e != nullptr; ++e) {
    if (!changed(*e)) variables.emplace_back(*e);
  }
  for (const auto& [key, value] : launch.environment) {
    if (value) variables.push_back(key + "=" + *value);
  }
  std::vector<char*> envp;
  // Pointers are taken only after the list is complete, because growing the vector can move the
  // strings.
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  const std::string folder = launch.folder.string();
  const std::optional<unsigned long long> addressSpaceLimit = launch.addressSpaceLimit;
  // The program side for the child: a copy without close-on-exec, which
  // login_tty makes the controlling terminal and standard descriptors.
  const int childSide = ::fcntl(programSide_, F_DUPFD_CLOEXEC, 3);
  if (childSide < 0) return fail("cannot copy the pty's program side");

  pid_ = ::fork();
  if (pid_ < 0) {
    ::close(childSide);
    return fail("cannot fork");
  }
  if (pid_ == 0) {
    // The child leaves with _exit, so the parent's exit handlers and buffered stdio are not run a
    // second time.
    if (::login_tty(childSide) != 0) ::_exit(126);
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(126);
    if (addressSpaceLimit) {
      // Soft and hard limit are equal, so an unprivileged program cannot raise its own limit
      // again.
      const rlimit limit{static_cast<rlim_t>(*addressSpaceLimit), static_cast<rlim_t>(*addressSpaceLimit)};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
    }
    ::signal(SIGPIPE, SIG_DFL);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(childSide);
  return true;
}

// Writes everything, in pieces if the pty's buffer is full. It gives up silently on a hard error
// or about two seconds after the call began, leaving the remaining bytes unsent.
void PtyTerminal::WriteToProgram(const char* bytes, std::size_t count) {
  const auto deadline = Clock::now() + Millis(2000);
  while (count > 0 && master_ >= 0) {
    const ssize_t n = ::write(master_, bytes, count);
    if (n > 0) {
      bytes += n;
      count -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return;
    if (Clock::now() > deadline) return;
    // The program does not read: take what it wrote meanwhile so that neither
    // side blocks the other.
    pollfd p{master_, POLLIN | POLLOUT, 0};
    ::poll(&p, 1, 10);
    if (p.revents & POLLIN) {
      char buffer[4096];
      const ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got > 0) Feed(buffer, static_cast<std::size_t>(got));
    }
  }
}

void PtyTerminal::Send(std::string_view bytes) { WriteToProgram(bytes.data(), bytes.size()); }

// The bytes depend on the modes the emulator has seen, so output that switches a mode must be
// pumped before the key is pressed. libvterm delivers the encoding through the Output callback.
// Requires a successful Start.
void PtyTerminal::Press(Key key, bool control) {
  const VTermModifier modifier = control ? VTERM_MOD_CTRL : VTERM_MOD_NONE;
  VTermKey code = VTERM_KEY_NONE;
  switch (key) {
  case Key::Up: code = VTERM_KEY_UP; break;
  case Key::Down: code = VTERM_KEY_DOWN; break;
  case Key::Left: code = VTERM_KEY_LEFT; break;
  case Key::Right: code = VTERM_KEY_RIGHT; break;
  case Key::Home: code = VTERM_KEY_HOME; break;
  case Key::End: code = VTERM_KEY_END; break;
  case Key::Delete: code = VTERM_KEY_DEL; break;
  case Key::Backspace: code = VTERM_KEY_BACKSPACE; break;
  case Key::Enter: code = VTERM_KEY_ENTER; break;
  case Key::Tab: code = VTERM_KEY_TAB; break;
  case Key::Escape: code = VTERM_KEY_ESCAPE; break;
  case Key::F10: code = static_cast<VTermKey>(VTERM_KEY_FUNCTION(10)); break;
  }
  vterm_keyboard_key(vt_, code, modifier);
}

void PtyTerminal::Paste(std::string_view text) {
  // The opening and closing marks go out through the Output callback and the text directly, all to
  // the same descriptor, so the order of these three calls is the order the program reads.
  vterm_keyboard_start_paste(vt_);
  Send(text);
  vterm_keyboard_end_paste(vt_);
}

// Both readers of the master descriptor come through here, which keeps the raw log and the
// emulated screen in step.
void PtyTerminal::Feed(const char* bytes, std::size_t count) {
  output_.append(bytes, count);
  vterm_input_write(vt_, bytes, count);
  vterm_screen_flush_damage(screen_);
}

bool PtyTerminal::Pump(Millis wait) {
  if (master_ < 0) return false;
  pollfd p{master_, POLLIN, 0};
  // Waiting happens only for the first bytes; the loop below then drains what is ready and stops
  // when the non-blocking read finds nothing more.
  if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0 || !(p.revents & POLLIN)) return false;
  bool got = false;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    Feed(buffer, static_cast<std::size_t>(n));
    got = true;
  }
  return got;
}

bool PtyTerminal::WaitUntil(const std::function<bool()>& condition, Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  // Takes in pending output first, so the condition is tested on a current screen. It is tested
  // before the deadline, so even a zero timeout gets one check.
  Pump();
  while (!condition()) {
    const auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    // Slices of at most 50 ms let conditions that do not depend on output, such as the exit test
    // in WaitExit, be noticed soon.
    Pump(std::min(left, Millis(50)));
  }
  return true;
}

bool PtyTerminal::WaitForText(std::string_view text, Millis timeout) {
  return WaitUntil([&] { return ScreenHolds(text); }, timeout);
}

bool PtyTerminal::WaitForQuiet(Millis quiet, Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  // The quiet period counts from the call and restarts with each batch of output. If `quiet` is
  // longer than `timeout`, the deadline wins and the result is false.
  auto last = Clock::now();
  while (Clock::now() - last < quiet) {
    if (Clock::now() > deadline) return false;
    if (Pump(Millis(10))) last = Clock::now();
  }
  return true;
}

// A position outside the screen yields a default Cell rather than an error.
Cell PtyTerminal::CellAt(int row, int column) const {
  Cell cell;
  VTermScreenCell raw{};
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_ ||
      !vterm_screen_get_cell(screen_, VTermPos{row, column}, &raw)) {
    return cell;
  }
  // libvterm marks the right half of a wide character with -1 in the first slot; its text stays
  // empty. Otherwise the slots hold a base character and any combining ones, ended by 0.
  if (raw.chars[0] != static_cast<std::uint32_t>(-1)) {
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i] != 0; ++i) AppendUtf8(cell.text, raw.chars[i]);
  }
  cell.width = raw.width;
  // The default marks must be read before the conversion, which leaves plain RGB without them.
  cell.defaultForeground = VTERM_COLOR_IS_DEFAULT_FG(&raw.fg);
  cell.defaultBackground = VTERM_COLOR_IS_DEFAULT_BG(&raw.bg);
  vterm_screen_convert_color_to_rgb(screen_, &raw.fg);
  vterm_screen_convert_color_to_rgb(screen_, &raw.bg);
  cell.foreground = {raw.fg.rgb.red, raw.fg.rgb.green, raw.fg.rgb.blue};
  cell.background = {raw.bg.rgb.red, raw.bg.rgb.green, raw.bg.rgb.blue};
  cell.reverse = raw.attrs.reverse != 0;
  cell.bold = raw.attrs.bold != 0;
  return cell;
}

namespace {
template <typename Map>
std::string RowOf(VTermScreen* screen, int row, int columns, Map map) {
  std::string text;
  for (int column = 0; column < columns; ++column) {
    VTermScreenCell raw{};
    if (!vterm_screen_get_cell(screen, VTermPos{row, column}, &raw)) break;
    if (raw.chars[0] == static_cast<std::uint32_t>(-1)) continue; // right half of a wide character
    if (raw.chars[0] == 0) {
      text.push_back(' ');
      continue;
    }
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i] != 0; ++i) AppendUtf8(text, map(raw.chars[i]));
  }
  return text;
}
} // namespace

std::string PtyTerminal::RowText(int row) const {
  return RowOf(screen_, row, columns_, [](std::uint32_t c) { return c; });
}

std::string PtyTerminal::FoldedRowText(int row) const { return RowOf(screen_, row, columns_, &Folded); }

std::string PtyTerminal::ScreenText() const {
  std::string text;
  for (int row = 0; row < rows_; ++row) {
    if (row > 0) text.push_back('\n');
    // Blank rows still contribute an empty line, so the text has one line per screen row.
    text += RtrimBlanks(FoldedRowText(row));
  }
  return text;
}

bool PtyTerminal::ScreenHolds(std::string_view text) const { return Find(text).has_value(); }

// Tries each cell as a starting point, row by row from the top left. If a wide character fills
// cells 0 and 1 and "B" follows, "B" is found at column 2, although it is the second character. A
// match cannot span rows, and an empty text matches at the first cell.
std::optional<Position> PtyTerminal::Find(std::string_view text) const {
  for (int row = 0; row < rows_; ++row) {
    // The column of a match counts terminal cells, so it is found cell by cell.
    for (int start = 0; start < columns_; ++start) {
      VTermScreenCell raw{};
      vterm_screen_get_cell(screen_, VTermPos{row, start}, &raw);
      if (raw.chars[0] == static_cast<std::uint32_t>(-1)) continue;
      std::string rest;
      // Collecting stops once there are clearly enough bytes to compare; the size is counted in
      // UTF-8 bytes, not cells.
      for (int c = start; c < columns_ && rest.size() < text.size() + 8; ++c) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, c}, &cell);
        if (cell.chars[0] == static_cast<std::uint32_t>(-1)) continue;
        if (cell.chars[0] == 0) {
          rest.push_back(' ');
          continue;
        }
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
          AppendUtf8(rest, Folded(cell.chars[i]));
      }
      if (rest.compare(0, text.size(), text) == 0) return Position{row, start};
    }
  }
  return std::nullopt;
}

Position PtyTerminal::Cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.row, pos.col};
}

void PtyTerminal::Resize(int rows, int columns) {
  // These bounds must change together with the emulator's size, since CellAt, Find and ScreenText
  // loop or check against them.
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vt_, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

void PtyTerminal::ReportSize(int rows, int columns) {
  // rows_, columns_ and the emulator are left alone, so screen queries keep using the old size.
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

// The status_ test prevents signalling a process number that may have been reused after reaping.
bool PtyTerminal::Signal(int signal) const { return pid_ > 0 && !status_ && ::kill(pid_, signal) == 0; }

// Returns whether the end of the program is known. A child can be waited for only once, so the
// status is stored and later calls answer from it. An interrupted wait is retried.
bool PtyTerminal::Reap(bool block) {
  if (status_) return true;
  if (pid_ <= 0) return false;
  int status = 0;
  pid_t done;
  do { done = ::waitpid(pid_, &status, block ? 0 : WNOHANG); } while (done < 0 && errno == EINTR);
  if (done == pid_) status_ = status;
  return status_.has_value();
}

bool PtyTerminal::Stopped() const {
  if (pid_ <= 0 || status_) return false;
  // /proc/PID/stat: "pid (name) state ...", the name in parentheses may hold anything.
  std::FILE* file = std::fopen(("/proc/" + std::to_string(pid_) + "/stat").c_str(), "r");
  if (file == nullptr) return false;
  char buffer[512] = {};
  const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
  std::fclose(file);
  const std::string stat(buffer, n);
  // Searching from the end skips any parentheses in the name: in "12 (a) b) T 1" the last ')' is
  // followed by a space and then the state. 'T' is a stop by signal, 't' a stop by a tracer.
  const std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && (stat[close + 2] == 'T' || stat[close + 2] == 't');
}

// Also reaps the program if it has ended, so the exit status is not lost.
bool PtyTerminal::Running() { return pid_ > 0 && !Reap(false); }

std::optional<int> PtyTerminal::WaitExit(Millis timeout) {
  if (pid_ <= 0) return std::nullopt;
  if (!WaitUntil([&] { return Reap(false); }, timeout)) return std::nullopt;
  // The program may have written just before it ended; draining here puts those last bytes into
  // the screen and Output(). The result is the raw wait status, to be read with WIFEXITED and its
  // kin.
  while (Pump()) {}
  return status_;
}

termios PtyTerminal::SettingsNow() const {
  termios now{};
  ::tcgetattr(programSide_, &now);
  return now;
}

std::string SettingsDifference(const termios& before, const termios& after) {
  std::string difference;
  char text[96];
  auto flags = [&](const char* name, tcflag_t a, tcflag_t b) {
    if (a == b) return;
    // The exclusive or isolates the flipped bits: 012 against 02 prints "012 -> 02 (changed 010)".
    // The longest such entry takes 61 characters, within the buffer.
    std::snprintf(text, sizeof text, "%s %#o -> %#o (changed %#o); ", name, a, b, a ^ b);
    difference += text;
  };
  flags("c_iflag", before.c_iflag, after.c_iflag);
  flags("c_oflag", before.c_oflag, after.c_oflag);
  flags("c_cflag", before.c_cflag, after.c_cflag);
  flags("c_lflag", before.c_lflag, after.c_lflag);
  const std::pair<const char*, int> characters[] = {{"VMIN", VMIN}, {"VTIME", VTIME}, {"VINTR", VINTR}, {"VEOF", VEOF}};
  for (const auto& [name, index] : characters) {
    if (before.c_cc[index] == after.c_cc[index]) continue;
    std::snprintf(text, sizeof text, "%s %d -> %d; ", name, before.c_cc[index], after.c_cc[index]);
    difference += text;
  }
  return difference;
}

} // namespace vz::pty
