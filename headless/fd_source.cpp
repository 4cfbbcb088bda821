#include <unistd.h>

#include <cerrno>

#include "headless/key_stream.h"

namespace vz::headless {

std::size_t FdSource::Read(std::span<std::uint8_t> buffer) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) {
      readError_ = errno;
      return 0;
    }
    // An interrupt (Ctrl-C on a terminal) is read as the cancel code.
    if (interruptIsCancel_ && !buffer.empty()) {
      buffer[0] = 0x03;
      return 1;
    }
  }
}

} // namespace vz::headless
