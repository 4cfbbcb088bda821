/*
 * Moves bytes from a ring buffer to a descriptor. Write copies into the ring and publishes the new
 * head with release order; the two flushes load it with acquire, write out what lies between tail
 * and head, and advance the tail, which hands the space back to the writing thread. The flag
 * flushing_ admits one flush at a time: Flush waits for it, FlushAvailable gives up. Both call the
 * failure handler after releasing the flag, so a handler that flushes does not wait on itself.
 */
#include "headless/output_writer.h"

#include <poll.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/std_compat.h"

namespace vz::headless {
namespace {

// Writes all bytes; false (errno set) on the first failure. A descriptor left in
// non-blocking mode by whoever opened it is waited for, not taken as failed.
bool WriteAll(int fd, const char* data, std::size_t size) {
  if (fd < 0) {
    errno = EBADF;
    return false;
  }
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd wait{fd, POLLOUT, 0};
        ::poll(&wait, 1, -1);
        continue;
      }
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

} // namespace

OutputWriter::OutputWriter(int fd) : fd_(fd), ring_(platform::MakeUniqueForOverwrite<char[]>(kCapacity)) {}

bool OutputWriter::MakeRoom() {
  for (;;) {
    if (failed_.load(std::memory_order_relaxed)) return false;
    // The cached tail can only lag behind the real one, so it never overstates the room; reloading
    // it may show space that a flush has already freed.
    knownTail_ = tail_.load(std::memory_order_acquire);
    if (head_ - knownTail_ < kCapacity) return true;
    Flush();
  }
}

void OutputWriter::WriteNarrowAround(std::u16string_view units) {
  WriteNarrowWhile(units, [](char16_t) { return true; });
}

void OutputWriter::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (head_ - knownTail_ == kCapacity && !MakeRoom()) return;
    const std::size_t count = std::min(kCapacity - (head_ - knownTail_), bytes.size());
    // With head_ at 65530 in an empty ring of 65536, 10 bytes split into 6 at the end and 4 at the
    // start.
    const std::size_t at = head_ & (kCapacity - 1);
    const std::size_t first = std::min(count, kCapacity - at);
    std::memcpy(ring_.get() + at, bytes.data(), first);
    std::memcpy(ring_.get(), bytes.data() + first, count - first);
    head_ += count;
    published_.store(head_, std::memory_order_release);
    bytes.remove_prefix(count);
  }
}

void OutputWriter::Fail(int error, std::size_t head) {
  // The errno is stored before the release of failed_, so a thread that sees Failed() true also
  // reads the right error.
  error_.store(error, std::memory_order_relaxed);
  failed_.store(true, std::memory_order_release);
  // Nothing more goes out: what waits is dropped.
  tail_.store(head, std::memory_order_release);
}

void OutputWriter::BeginFlush() {
  while (!TryBeginFlush()) flushing_.wait(true, std::memory_order_relaxed);
}

void OutputWriter::EndFlush() {
  flushing_.store(false, std::memory_order_release);
  // Waking one waiter is enough: only one can take the flag, and its own EndFlush wakes the next.
  flushing_.notify_one();
}

bool OutputWriter::Flush() {
  bool failedNow = false;
  {
    BeginFlush();
    // The head is read once, so this flush ends even while another thread keeps publishing; later
    // bytes wait for the next one.
    const std::size_t head = published_.load(std::memory_order_acquire);
    std::size_t tail = tail_.load(std::memory_order_relaxed);
    while (tail != head && !failed_.load(std::memory_order_relaxed)) {
      const std::size_t at = tail & (kCapacity - 1);
      const std::size_t count = std::min(head - tail, kCapacity - at);
      if (!WriteAll(fd_, ring_.get() + at, count)) {
        Fail(errno, head);
        failedNow = true;
        break;
      }
      tail += count;
      tail_.store(tail, std::memory_order_release);
    }
    // Drops bytes published after an earlier failure, for which the loop above does not run.
    if (failed_.load(std::memory_order_relaxed)) tail_.store(head, std::memory_order_release);
    EndFlush();
  }
  if (failedNow && onFailure_) onFailure_();
  return !Failed();
}

void OutputWriter::FlushAvailable(std::chrono::milliseconds patience) {
  bool failedNow = false;
  {
    // Waiting here could hang: in a signal handler, the flag's holder may be the very code that
    // was interrupted.
    if (!TryBeginFlush()) return;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    const std::size_t head = published_.load(std::memory_order_acquire);
    std::size_t tail = tail_.load(std::memory_order_relaxed);
    while (tail != head && !failed_.load(std::memory_order_relaxed)) {
      if (fd_ < 0) {
        Fail(EBADF, head);
        failedNow = true;
        break;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd ready{fd_, POLLOUT, 0};
      // Clamped at 0 because a negative timeout makes poll wait without limit; a patience of 0
      // just asks whether the descriptor is writable.
      const int polled = ::poll(&ready, 1, static_cast<int>(std::max<long>(0, left.count())));
      if (polled < 0 && errno == EINTR) continue;
      if (polled <= 0) break; // not writable now: the next turn tries again
      // At most PIPE_BUF bytes: a pipe that polls writable takes them at once.
      const std::size_t at = tail & (kCapacity - 1);
      const std::size_t count = std::min({head - tail, kCapacity - at, std::size_t{PIPE_BUF}});
      const ssize_t n = ::write(fd_, ring_.get() + at, count);
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
        Fail(errno, head);
        failedNow = true;
        break;
      }
      tail += static_cast<std::size_t>(n);
      tail_.store(tail, std::memory_order_release);
    }
    EndFlush();
  }
  if (failedNow && onFailure_) onFailure_();
}

} // namespace vz::headless
