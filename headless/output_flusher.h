// Keeps standard output current: a thread of its own flushes the writer every
// 20 ms, so that text printed while a program computes appears at once however
// little of it there is, and the writing threads never pay for a clock. It also
// takes SIGTERM and SIGHUP: what has been written goes out (as far as the output
// takes it within a moment), then the process ends by that signal as it would
// have without the flusher. A signal that the process was started with ignored
// stays ignored. The flusher never waits long on the output or on another
// thread's flush, so a stuck reader never keeps the signals from it.
#pragma once

#include <atomic>
#include <csignal>
#include <thread>

#include "headless/output_writer.h"

namespace vz::headless {

class OutputFlusher {
public:
  static constexpr int kPeriodMilliseconds = 20;
  // How long an ending signal waits for an output that takes nothing.
  static constexpr int kSignalPatienceMilliseconds = 200;

  // Blocks SIGTERM and SIGHUP in the calling thread, so create the flusher before
  // any other thread: every thread started afterwards inherits the block and the
  // signals reach the flusher alone.
  explicit OutputFlusher(OutputWriter& writer);
  // Stops the thread and restores the calling thread's signal mask.
  ~OutputFlusher();
  OutputFlusher(const OutputFlusher&) = delete;
  OutputFlusher& operator=(const OutputFlusher&) = delete;

private:
  void Run();

  OutputWriter& writer_;
  sigset_t previousMask_{};
  bool termIgnored_ = false;
  bool hupIgnored_ = false;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

} // namespace vz::headless
