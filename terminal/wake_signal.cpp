/*
 * Wraps a non-blocking eventfd whose counter collects signals until they are drained.
 */
#include "terminal/wake_signal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace vz::terminal {

WakeSignal::WakeSignal() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WakeSignal::~WakeSignal() {
  if (fd_ >= 0) ::close(fd_);
}

void WakeSignal::Signal() const {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(fd_, &one, sizeof one); // full only when already readable
}

void WakeSignal::Drain() const {
  std::uint64_t count = 0;
  // One read resets the whole counter, so three signals need one Drain; at zero it returns at
  // once.
  [[maybe_unused]] const ssize_t n = ::read(fd_, &count, sizeof count);
}

} // namespace vz::terminal
