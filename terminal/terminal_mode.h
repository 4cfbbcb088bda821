// The terminal as the face needs it, for the life of the object: raw input
// (no echo, no line editing, no signal keys: Ctrl-C arrives as the byte 3), the
// alternate screen, the cursor hidden, no automatic wrap, bracketed paste and
// focus reports on. The destructor puts everything back as it was. A crash
// signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT) also restores the
// terminal, with async-signal-safe calls only, and then takes its default
// action, so no way out leaves the terminal raw.
//
// The face writes to the terminal through OutputFd(): a descriptor of its own
// for the terminal, non-blocking, so that a terminal that reads nothing never
// holds the face in a write it cannot leave. Putting the terminal back never
// waits on it for long: output it does not take is dropped.
#pragma once

#include <termios.h>

#include <functional>
#include <string_view>

namespace vz::terminal {

class TerminalMode {
public:
  // Enters the mode on the terminal of these descriptors; Active() says whether
  // it could.
  TerminalMode(int inputFd, int outputFd);
  ~TerminalMode();
  TerminalMode(const TerminalMode&) = delete;
  TerminalMode& operator=(const TerminalMode&) = delete;

  bool Active() const { return active_; }
  // Where the face writes its output (the output descriptor itself where the
  // terminal cannot be opened anew).
  int OutputFd() const { return ownOutputFd_ >= 0 ? ownOutputFd_ : outputFd_; }
  // The keyboard protocol with key releases was pushed: leaving pops it.
  void KeyboardProtocolPushed();
  // Puts the terminal back (as the destructor does); safe to call twice.
  void Restore();
  // Gives the terminal back for a stop of the process (SIGTSTP), and takes it
  // again when the process continues.
  void Suspend();
  void Resume();

private:
  // Writes the bytes that put the terminal back, dropping unread output that
  // keeps them from getting through in a short time.
  void WriteLeaving(std::string_view bytes);

  int inputFd_;
  int outputFd_;
  int ownOutputFd_ = -1;
  bool active_ = false;
  bool protocolPushed_ = false;
  bool suspended_ = false;
  termios saved_{};
  termios raw_{};
};

// Writes all of `bytes`, retrying after interrupts and short writes and
// waiting while a non-blocking descriptor takes no more; false when the
// terminal cannot take them, or when `giveUp` (asked at least every 100 ms
// while the write waits) says to stop.
bool WriteAll(int fd, std::string_view bytes, const std::function<bool()>& giveUp = {});

} // namespace vz::terminal
