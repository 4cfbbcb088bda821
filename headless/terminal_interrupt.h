// Ctrl-C on a terminal is the break key of the line-mode session: instead of
// ending the process (and losing the program in memory), the interrupt stops a
// running program at its next statement, and a read of the keyboard that it
// interrupts gives the cancel code, as the BREAK key of the window does.
#pragma once

#include <csignal>

#include "interp/attention.h"

namespace vz::headless {

class TerminalInterrupt {
public:
  // Catches SIGINT for the life of the object, raising breakRequest. Create it on
  // the thread that reads the keyboard, in a process that has no other thread
  // taking SIGINT, so that the interrupt always lands on the reading thread. The
  // handler does not restart what it interrupts: a read of the keyboard returns,
  // and so may any other blocking call of that thread, which must expect EINTR.
  explicit TerminalInterrupt(AttentionWord& attention);
  ~TerminalInterrupt();
  TerminalInterrupt(const TerminalInterrupt&) = delete;
  TerminalInterrupt& operator=(const TerminalInterrupt&) = delete;

private:
  struct sigaction previous_ {};
};

} // namespace vz::headless
