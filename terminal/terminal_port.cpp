/*
 * Queues events under mutex_ and signals after unlocking, so the woken loop does not find the lock
 * held by Push.
 */
#include "terminal/terminal_port.h"

namespace vz::terminal {

void TerminalPort::Push(PortEvent event) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
  }
  wake_.Signal();
}

std::optional<PortEvent> TerminalPort::Take() {
  std::lock_guard lock(mutex_);
  if (events_.empty()) return std::nullopt;
  const PortEvent event = events_.front();
  events_.pop_front();
  return event;
}

} // namespace vz::terminal
