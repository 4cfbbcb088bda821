#include "headless/terminal_interrupt.h"

namespace vz::headless {
namespace {

// A signal handler reaches its target only through a static; it is set while a
// TerminalInterrupt exists and the atomic it names is lock-free, so storing to it
// is safe inside the handler.
std::atomic<AttentionWord*> interruptTarget{nullptr};

extern "C" void OnInterrupt(int) {
  if (AttentionWord* target = interruptTarget.load()) RequestBreak(*target);
}

} // namespace

TerminalInterrupt::TerminalInterrupt(AttentionWord& attention) {
  interruptTarget.store(&attention);
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0; // no restart: a blocked read of the keyboard returns EINTR
  sigaction(SIGINT, &action, &previous_);
}

TerminalInterrupt::~TerminalInterrupt() {
  sigaction(SIGINT, &previous_, nullptr);
  interruptTarget.store(nullptr);
}

} // namespace vz::headless
