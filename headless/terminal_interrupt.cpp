#include "headless/terminal_interrupt.h"

namespace vz::headless {
namespace {

// A signal handler reaches its target only through a static; it is set while a
// TerminalInterrupt exists and the atomic it names is lock-free, so storing to it
// is safe inside the handler.
std::atomic<std::atomic<int>*> interruptTarget{nullptr};

extern "C" void OnInterrupt(int) {
  if (std::atomic<int>* target = interruptTarget.load()) target->store(1);
}

} // namespace

TerminalInterrupt::TerminalInterrupt(std::atomic<int>& breakRequest) {
  interruptTarget.store(&breakRequest);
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
