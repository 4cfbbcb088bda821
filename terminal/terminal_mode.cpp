/*
 * Saves the terminal's settings, applies raw ones and writes the escape sequences that go with
 * them, then undoes both on restore, suspend or a crash. Suspend and Resume toggle suspended_ and
 * leave active_ set, while Restore clears active_ for good. The crash handler cannot reach the
 * object, so it works from the static crashRestore, whose bytes must be kept in step with what
 * leaving has to undo.
 */
#include "terminal/terminal_mode.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

namespace vz::terminal {

namespace {

constexpr std::string_view kEnter = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[?2004h\x1b[?1004h\x1b[0m\x1b[2J";
constexpr std::string_view kLeave = "\x1b[?1004l\x1b[?2004l\x1b[?7h\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr std::string_view kPopProtocol = "\x1b[<u";

constexpr std::array<int, 6> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

// What a crash handler needs to put the terminal back. A signal handler
// reaches its data only through static storage; it is filled before the
// handlers are installed and only read by them, and `armed` says whether it
// holds a terminal to restore.
struct CrashRestore {
  std::atomic<bool> armed{false};
  int inputFd = -1;
  int outputFd = -1;
  termios saved{};
  std::array<char, 64> bytes{};
  std::atomic<std::size_t> length{0};
};
CrashRestore crashRestore;

extern "C" void OnCrash(int signal) {
  // The exchange lets one caller restore; a crash signal arriving on another thread meanwhile goes
  // straight to the default action.
  if (crashRestore.armed.exchange(false)) {
    const std::size_t length = crashRestore.length.load();
    std::size_t done = 0;
    while (done < length) {
      const ssize_t n = ::write(crashRestore.outputFd, crashRestore.bytes.data() + done, length - done);
      // Any error, even an interrupt, ends the writing, but the settings below are still put back.
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::tcsetattr(crashRestore.inputFd, TCSANOW, &crashRestore.saved);
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void SetCrashBytes(std::string_view bytes) {
  const std::size_t length = std::min(bytes.size(), crashRestore.bytes.size());
  // A crash during the copy then sees length 0 and writes nothing instead of a half-replaced
  // sequence.
  crashRestore.length.store(0);
  std::memcpy(crashRestore.bytes.data(), bytes.data(), length);
  crashRestore.length.store(length);
}

} // namespace

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

TerminalMode::TerminalMode(int inputFd, int outputFd) : inputFd_(inputFd), outputFd_(outputFd) {
  // Without readable settings active_ stays false, which turns Restore, Suspend and Resume into
  // no-ops.
  if (::tcgetattr(inputFd_, &saved_) != 0) return;
  termios raw = saved_;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // A read waits for at least one byte and has no timeout.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;

  // Filled and armed before the terminal is changed, so a crash right after the change is already
  // covered.
  crashRestore.inputFd = inputFd_;
  crashRestore.outputFd = outputFd_;
  crashRestore.saved = saved_;
  SetCrashBytes(kLeave);
  crashRestore.armed.store(true);
  for (const int signal : kCrashSignals) {
    struct sigaction action {};
    action.sa_handler = OnCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(signal, &action, nullptr);
  }

  raw_ = raw;
  if (::tcsetattr(inputFd_, TCSAFLUSH, &raw) != 0) {
    // Nothing was changed, so the handlers, which stay installed, must only pass the signal on.
    crashRestore.armed.store(false);
    return;
  }
  active_ = true;
  WriteAll(outputFd_, kEnter);
}

void TerminalMode::KeyboardProtocolPushed() {
  protocolPushed_ = true;
  // The pop comes before kLeave because the alternate screen has its own stack of keyboard modes.
  // Together they take 4 + 39 = 43 of the 64 crash bytes.
  std::string bytes(kPopProtocol);
  bytes += kLeave;
  SetCrashBytes(bytes);
}

void TerminalMode::Restore() {
  if (!active_) return;
  // Suspend already wrote the leaving sequence; repeating it would pop the keyboard protocol
  // twice.
  if (suspended_) {
    active_ = false;
    crashRestore.armed.store(false);
    return; // already given back
  }
  active_ = false;
  crashRestore.armed.store(false);
  std::string bytes;
  if (protocolPushed_) bytes += kPopProtocol;
  bytes += kLeave;
  // Written before the settings change, which with TCSADRAIN waits until this output has been
  // sent.
  WriteAll(outputFd_, bytes);
  ::tcsetattr(inputFd_, TCSADRAIN, &saved_);
}

void TerminalMode::Suspend() {
  if (!active_ || suspended_) return;
  suspended_ = true;
  std::string bytes;
  if (protocolPushed_) bytes += kPopProtocol;
  bytes += kLeave;
  WriteAll(outputFd_, bytes);
  ::tcsetattr(inputFd_, TCSADRAIN, &saved_);
}

void TerminalMode::Resume() {
  if (!active_ || !suspended_) return;
  suspended_ = false;
  // The shell may have changed the settings while the process was stopped.
  ::tcsetattr(inputFd_, TCSAFLUSH, &raw_);
  WriteAll(outputFd_, kEnter);
  // Suspend popped the protocol, so it is pushed again, once kEnter has switched to the alternate
  // screen.
  if (protocolPushed_) WriteAll(outputFd_, "\x1b[>27u");
}

TerminalMode::~TerminalMode() { Restore(); }

} // namespace vz::terminal
