// A buffered writer to a file descriptor. Bytes collect in a fixed buffer and go
// out when it is full or on Flush(). A failed write ends writing for good (the
// reader went away); nothing else is reported.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace vz::headless {

class OutputWriter {
public:
  explicit OutputWriter(int fd) : fd_(fd) {}
  ~OutputWriter() { Flush(); }
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;

  void Write(std::string_view bytes);
  void Flush();

private:
  int fd_;
  bool failed_ = false;
  std::size_t used_ = 0;
  std::array<char, 1 << 16> buffer_;   // only the first used_ bytes are ever read
};

} // namespace vz::headless
