// Standard output of a headless session. Bytes collect in a ring buffer and go
// out in large writes, by Flush: the session's flusher calls it every few
// milliseconds, and the session itself before it waits for input or pauses, so
// output appears promptly while writing stays cheap.
//
// Write is called by the thread that changes the console (one thread at a time:
// the input protocol orders them); Flush may be called by any thread, and
// FlushAvailable also inside a signal handler that interrupts the writing
// thread (it uses nothing but atomics and system calls). A write that fails (a
// full disk, a closed pipe or descriptor) ends writing for good: later bytes are
// dropped, Failed() says so and the failure handler runs once.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>

#include "console/wide_stores.h"

namespace vz::headless {

class OutputWriter {
public:
  // fd < 0 stands for a descriptor that was closed: the first write fails.
  explicit OutputWriter(int fd);
  ~OutputWriter() { Flush(); }
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;

  // Runs once, on the thread that met the failure, outside any lock; inside a
  // signal handler when FlushAvailable met it there, so it must be
  // async-signal-safe. Set before anything is flushed.
  void OnFailure(std::function<void()> handler) { onFailure_ = std::move(handler); }

  void Write(std::string_view bytes);
  // One byte: the transcript's common case, kept to a few instructions.
  void Put(char byte) {
    if (head_ - knownTail_ == kCapacity && !MakeRoom()) return;
    ring_[head_ & (kCapacity - 1)] = byte;
    published_.store(++head_, std::memory_order_release);
  }
  // The leading units of `units` for which narrow(unit) holds, one byte each
  // (the unit's low byte), copied straight into the ring; returns how many.
  // For runs of plain text, whose units are their own bytes.
  template <class Narrow>
  std::size_t WriteNarrowWhile(std::u16string_view units, Narrow narrow) {
    std::size_t done = 0;
    while (done < units.size()) {
      if (head_ - knownTail_ == kCapacity && !MakeRoom()) return done;
      const std::size_t at = head_ & (kCapacity - 1);
      const std::size_t room = std::min(kCapacity - (head_ - knownTail_), kCapacity - at);
      const std::size_t count = std::min(room, units.size() - done);
      char* const to = ring_.get() + at;
      const char16_t* const from = units.data() + done;
      std::size_t k = 0;
      while (k < count && narrow(from[k])) {
        to[k] = static_cast<char>(from[k]);
        ++k;
      }
      head_ += k;
      done += k;
      published_.store(head_, std::memory_order_release);
      if (k < count) break;
    }
    return done;
  }
  // Units below 0x100, one byte each (the unit's low byte): a run of plain text.
  void WriteNarrow(std::u16string_view units) {
    const std::size_t head = head_;
    const std::size_t at = head & (kCapacity - 1);
    const std::size_t size = units.size();
    if (size > kCapacity - (head - knownTail_) || size > kCapacity - at) return WriteNarrowAround(units);
    char* const to = ring_.get() + at;
    std::size_t k = 0;
    if (size >= 8) {
      // Eight units at a time, each to its low byte; the last eight overlap
      // the ones before when the length is not a multiple of eight.
      using Bytes8 = std::uint8_t __attribute__((vector_size(8)));
      const auto eight = [&](std::size_t offset) {
        const auto unitsAt = wide::Load<wide::Units8>(units.data() + offset);
        wide::Store(to + offset, __builtin_convertvector(unitsAt, Bytes8));
      };
      if (size > 16) {
        for (; k + 8 < size; k += 8) eight(k);
      } else {
        eight(0);
      }
      eight(size - 8);
    } else if (std::endian::native == std::endian::little && size >= 4) {
      // Four units at a time, the same way: their low bytes gathered into one word.
      const auto four = [&](std::size_t offset) {
        std::uint64_t word;
        std::memcpy(&word, units.data() + offset, sizeof word); // bytes u0 0 u1 0 u2 0 u3 0
        word |= word >> 8;                                      // u0 u1 u1 u2 u2 u3 u3 0
        word &= 0x0000FFFF0000FFFF;                             // u0 u1 0 0 u2 u3 0 0
        word |= word >> 16;                                     // u0 u1 u2 u3 ...
        const auto bytes = static_cast<std::uint32_t>(word);
        std::memcpy(to + offset, &bytes, sizeof bytes);
      };
      four(0);
      four(size - 4);
    } else {
      for (; k < size; ++k) to[k] = static_cast<char>(units[k]);
    }
    head_ = head + size;
    published_.store(head + size, std::memory_order_release);
  }
  // Writes out everything written so far; false once writing has failed.
  bool Flush();
  // Writes out what the descriptor takes without waiting for it longer than
  // `patience`, and nothing while another flush is under way (on another thread
  // or in the code the signal handler interrupted): the flusher calls this, so
  // that an output nobody reads never keeps it from the ending signals.
  void FlushAvailable(std::chrono::milliseconds patience);
  bool Failed() const { return failed_.load(std::memory_order_acquire); }
  // The errno of the failed write.
  int FailureError() const { return error_.load(std::memory_order_relaxed); }

private:
  static constexpr std::size_t kCapacity = 1 << 16; // a power of two

  // Waits, writing out itself, until the ring has room; false once failed.
  bool MakeRoom();
  // WriteNarrow where the ring has no room for the units in one piece.
  void WriteNarrowAround(std::u16string_view units);
  // Records a failed write (errno `error`); with flushing_ held.
  void Fail(int error, std::size_t head);
  // flushing_ as a lock: taken at once or not at all, taken waiting, given back.
  bool TryBeginFlush() { return !flushing_.exchange(true, std::memory_order_acquire); }
  void BeginFlush();
  void EndFlush();

  int fd_;
  std::unique_ptr<char[]> ring_;
  // Bytes [tail_, published_) wait; both only grow and are taken modulo
  // kCapacity. head_ and knownTail_ belong to the writing thread (the threads
  // that write take turns in order), published_ and tail_ are shared.
  std::size_t head_ = 0;
  std::size_t knownTail_ = 0; // tail_ as last seen by the writing thread
  std::atomic<std::size_t> published_{0};
  std::atomic<std::size_t> tail_{0}; // written under flushing_
  // Whether a flush is under way: an atomic rather than a mutex, so that a
  // signal handler can try it.
  std::atomic<bool> flushing_{false};
  std::atomic<bool> failed_{false};
  std::atomic<int> error_{0};
  std::function<void()> onFailure_;
};

} // namespace vz::headless
