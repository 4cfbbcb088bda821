#include "headless/terminal_interrupt.h"

#include <pthread.h>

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

sigset_t TerminalInterrupt::BlockInCurrentThread() {
  sigset_t block, previous;
  sigemptyset(&block);
  sigaddset(&block, SIGINT);
  pthread_sigmask(SIG_BLOCK, &block, &previous);
  return previous;
}

void TerminalInterrupt::RestoreMask(const sigset_t& mask) { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }

} // namespace vz::headless
