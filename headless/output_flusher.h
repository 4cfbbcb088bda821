// Keeps standard output current for a session that runs on one thread: an
// interval timer interrupts it every 20 ms, and the timer's signal handler
// writes out what the writer holds (as far as the output takes it at once), so
// that text printed while a program computes appears however little of it there
// is, and the writing code never pays for a clock. It also takes SIGTERM and
// SIGHUP: what has been written goes out (as far as the output takes it within
// a moment), then the process ends by that signal as it would have without the
// flusher. A signal that the process was started with ignored stays ignored.
// The handlers never wait long on the output and never for a flush that they
// interrupted, so a stuck reader never keeps the signals from them.
//
// The process must have no other thread while a flusher exists: the timer's
// signal and the ending signals are meant for the thread that writes. A system
// call that the timer interrupts starts again (SA_RESTART).
#pragma once

#include <csignal>

#include "headless/output_writer.h"

namespace vz::headless {

class OutputFlusher {
public:
  // Installs the handlers, lets their signals through and starts the timer. At
  // most one flusher at a time.
  explicit OutputFlusher(OutputWriter& writer);
  // Stops the timer, puts back the ending signals' handlers and the signal
  // mask, then flushes the writer: a stuck reader can still be ended by a
  // signal.
  ~OutputFlusher();
  OutputFlusher(const OutputFlusher&) = delete;
  OutputFlusher& operator=(const OutputFlusher&) = delete;

  // Stops and starts the timer again: while the session waits for input, with
  // everything written out, there is nothing to flush and nothing should wake
  // the process.
  void Pause();
  void Resume();

private:
  OutputWriter& writer_;
  sigset_t previousMask_{};
  struct sigaction previousTerm_ {};
  struct sigaction previousHup_ {};
  bool termIgnored_ = false;
  bool hupIgnored_ = false;
};

} // namespace vz::headless
