// The terminal as the face needs it, for the life of the object: raw input
// (no echo, no line editing, no signal keys: Ctrl-C arrives as the byte 3), the
// alternate screen, the cursor hidden, no automatic wrap, bracketed paste and
// focus reports on. The destructor puts everything back as it was. A crash
// signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT) also restores the
// terminal, with async-signal-safe calls only, and then takes its default
// action, so no way out leaves the terminal raw.
#pragma once

#include <termios.h>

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
  // The keyboard protocol with key releases was pushed: leaving pops it.
  void KeyboardProtocolPushed();
  // Puts the terminal back (as the destructor does); safe to call twice.
  void Restore();
  // Gives the terminal back for a stop of the process (SIGTSTP), and takes it
  // again when the process continues.
  void Suspend();
  void Resume();

private:
  int inputFd_;
  int outputFd_;
  bool active_ = false;
  bool protocolPushed_ = false;
  bool suspended_ = false;
  termios saved_{};
  termios raw_{};
};

// Writes all of `bytes`, retrying after interrupts and short writes; false when
// the terminal cannot take them.
bool WriteAll(int fd, std::string_view bytes);

} // namespace vz::terminal
