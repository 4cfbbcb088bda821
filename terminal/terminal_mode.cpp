#include "terminal/terminal_mode.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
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
  if (crashRestore.armed.exchange(false)) {
    const std::size_t length = crashRestore.length.load();
    std::size_t done = 0;
    bool flushed = false;
    while (done < length) {
      const ssize_t n = ::write(crashRestore.outputFd, crashRestore.bytes.data() + done, length - done);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !flushed) {
        // The terminal reads nothing: its unread output makes room.
        ::tcflush(crashRestore.outputFd, TCOFLUSH);
        flushed = true;
        continue;
      }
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

// How long the way out waits for a terminal that takes no output, before and
// after the unread output is dropped.
constexpr std::chrono::milliseconds kLeaveWait{300};

// A non-blocking descriptor of the same terminal as fd, opened anew so that its
// flags are its own (the shell shares fd's); -1 where there is none.
int OpenOwnOutput(int fd) {
  std::array<char, 256> name{};
  if (::ttyname_r(fd, name.data(), name.size()) != 0) return -1;
  const int own = ::open(name.data(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (own < 0) return -1;
  struct stat a {
  }, b{};
  if (::fstat(fd, &a) != 0 || ::fstat(own, &b) != 0 || !S_ISCHR(b.st_mode) || a.st_rdev != b.st_rdev) {
    ::close(own); // the name stands for another device now
    return -1;
  }
  return own;
}

bool WriteWithin(int fd, std::string_view bytes, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  return WriteAll(fd, bytes, [deadline] { return std::chrono::steady_clock::now() >= deadline; });
}

} // namespace

bool WriteAll(int fd, std::string_view bytes, const std::function<bool()>& giveUp) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) return false;
    if (giveUp && giveUp()) return false;
    if (errno != EINTR) {
      pollfd ready{fd, POLLOUT, 0};
      ::poll(&ready, 1, 100); // a signal cuts the wait short
    }
  }
  return true;
}

TerminalMode::TerminalMode(int inputFd, int outputFd)
    : inputFd_(inputFd), outputFd_(outputFd), ownOutputFd_(OpenOwnOutput(outputFd)) {
  if (::tcgetattr(inputFd_, &saved_) != 0) return;
  termios raw = saved_;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;

  crashRestore.inputFd = inputFd_;
  crashRestore.outputFd = OutputFd();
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
    crashRestore.armed.store(false);
    return;
  }
  active_ = true;
  WriteAll(OutputFd(), kEnter);
}

void TerminalMode::WriteLeaving(std::string_view bytes) {
  if (WriteWithin(OutputFd(), bytes, kLeaveWait)) return;
  // The terminal reads nothing: what it has not read of the face's frames is
  // of no use any more, and the way out fits in the room that leaves.
  ::tcflush(OutputFd(), TCOFLUSH);
  WriteWithin(OutputFd(), bytes, kLeaveWait);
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
  WriteLeaving(bytes);
  // At once: the output was processed as it was written, and a terminal
  // that reads nothing must not hold the way out.
  ::tcsetattr(inputFd_, TCSANOW, &saved_);
}

void TerminalMode::Suspend() {
  if (!active_ || suspended_) return;
  suspended_ = true;
  std::string bytes;
  if (protocolPushed_) bytes += kPopProtocol;
  bytes += kLeave;
  WriteLeaving(bytes);
  ::tcsetattr(inputFd_, TCSANOW, &saved_);
}

void TerminalMode::Resume() {
  if (!active_ || !suspended_) return;
  suspended_ = false;
  // The shell may have changed the settings while the process was stopped.
  ::tcsetattr(inputFd_, TCSAFLUSH, &raw_);
  WriteAll(OutputFd(), kEnter);
  if (protocolPushed_) WriteAll(OutputFd(), "\x1b[>27u");
}

TerminalMode::~TerminalMode() {
  Restore();
  if (ownOutputFd_ >= 0) ::close(ownOutputFd_);
}

} // namespace vz::terminal
