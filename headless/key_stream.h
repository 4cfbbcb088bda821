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
  // 0 at the end of the input and on a read error, which ReadError then holds.
  std::size_t Read(std::span<std::uint8_t> buffer) override;
  // The errno of the read that failed (a folder gives EISDIR); 0 while none has.
  int ReadError() const { return readError_; }
  // A read interrupted by a signal gives the cancel code (3) instead of retrying.
  void SetInterruptIsCancel(bool cancel) { interruptIsCancel_ = cancel; }

private:
  int fd_;
  bool interruptIsCancel_ = false;
  int readError_ = 0;
};

} // namespace vz::headless
