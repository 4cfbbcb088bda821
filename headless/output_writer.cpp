#include "headless/output_writer.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace vz::headless {
namespace {

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

} // namespace

void OutputWriter::Write(std::string_view bytes) {
  if (failed_) return;
  if (used_ + bytes.size() > buffer_.size()) {
    Flush();
    if (bytes.size() >= buffer_.size()) {
      failed_ = !WriteAll(fd_, bytes.data(), bytes.size());
      return;
    }
  }
  std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void OutputWriter::Flush() {
  if (!failed_ && used_ > 0) failed_ = !WriteAll(fd_, buffer_.data(), used_);
  used_ = 0;
}

} // namespace vz::headless
