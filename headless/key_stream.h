// The headless face's keyboard: a file descriptor (standard input) read through
// the key stream every face shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "control/key_stream.h"

namespace vz::headless {

using vz::ByteSource;
using vz::KeyPress;
using vz::KeyStream;
using vz::VirtualKeyOf;

class FdSource final : public ByteSource {
public:
  explicit FdSource(int fd) : fd_(fd) {}
  std::size_t Read(std::span<std::uint8_t> buffer) override;
  // A read interrupted by a signal gives the cancel code (3) instead of retrying.
  void SetInterruptIsCancel(bool cancel) { interruptIsCancel_ = cancel; }

private:
  int fd_;
  bool interruptIsCancel_ = false;
};

} // namespace vz::headless
