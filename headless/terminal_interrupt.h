// Ctrl-C on a terminal is the break key of the line-mode session: instead of
// ending the process (and losing the program in memory), the interrupt stops a
// running program at its next statement, and a read of the keyboard that it
// interrupts gives the cancel code, as the BREAK key of the window does.
#pragma once

#include <atomic>
#include <csignal>

namespace vz::headless {

class TerminalInterrupt {
public:
  // Catches SIGINT for the life of the object, raising breakRequest. Create it on
  // the thread that reads the keyboard, after the interpreter thread has started
  // with SIGINT blocked (see BlockInCurrentThread), so that the interrupt always
  // lands on the reading thread.
  explicit TerminalInterrupt(std::atomic<int>& breakRequest);
  ~TerminalInterrupt();
  TerminalInterrupt(const TerminalInterrupt&) = delete;
  TerminalInterrupt& operator=(const TerminalInterrupt&) = delete;

  // Blocks SIGINT in the calling thread (threads started afterwards inherit it);
  // returns the previous mask for RestoreMask.
  static sigset_t BlockInCurrentThread();
  static void RestoreMask(const sigset_t& mask);

private:
  struct sigaction previous_ {};
};

} // namespace vz::headless
