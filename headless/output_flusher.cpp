#include "headless/output_flusher.h"

#include <sys/time.h>
#include <atomic>
#include <cerrno>
#include <chrono>

namespace vz::headless {
namespace {

// How often the timer flushes.
constexpr int kPeriodMilliseconds = 20;
// How long an ending signal waits for an output that takes nothing.
constexpr int kSignalPatienceMilliseconds = 200;

// The writer that the handlers flush, set while a flusher exists. A signal
// handler reaches it only through a static; the pointer is lock-free, so
// reading it inside the handler is safe. Once the flusher is gone the timer's
// handler stays installed and does nothing, so that a tick still on its way
// can never end the process.
std::atomic<OutputWriter*> flushedWriter{nullptr};

// The signals of the flusher's handlers: each handler runs with all of them
// blocked, so that one never interrupts another.
sigset_t FlusherSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGALRM);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

extern "C" void OnTick(int) {
  const int saved = errno;
  if (OutputWriter* writer = flushedWriter.load()) writer->FlushAvailable(std::chrono::milliseconds(0));
  errno = saved;
}

extern "C" void OnEndingSignal(int signal) {
  // What the output takes within a moment goes out (a reader that has stopped
  // reading does not keep the process alive); then end as the signal would have
  // ended us.
  if (OutputWriter* writer = flushedWriter.load()) {
    writer->FlushAvailable(std::chrono::milliseconds(kSignalPatienceMilliseconds));
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  sigprocmask(SIG_UNBLOCK, &one, nullptr);
  raise(signal);
}

bool Ignored(int signal) {
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// restart: whether a system call that the handler interrupts starts again. The
// timer's handler returns, so it does; an ending signal's handler never returns,
// and a sanitizer that holds a handler back until the interrupted call has
// ended must see that call end, so it does not.
void Install(int signal, void (*handler)(int), bool restart, struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = FlusherSignals();
  action.sa_flags = restart ? SA_RESTART : 0;
  sigaction(signal, &action, previous);
}

void SetTimer(int milliseconds) {
  const timeval period{0, milliseconds * 1000L};
  const itimerval timer{period, period};
  setitimer(ITIMER_REAL, &timer, nullptr);
}

} // namespace

OutputFlusher::OutputFlusher(OutputWriter& writer)
    : writer_(writer), termIgnored_(Ignored(SIGTERM)), hupIgnored_(Ignored(SIGHUP)) {
  flushedWriter.store(&writer);
  Install(SIGALRM, OnTick, true, nullptr);
  if (!termIgnored_) Install(SIGTERM, OnEndingSignal, false, &previousTerm_);
  if (!hupIgnored_) Install(SIGHUP, OnEndingSignal, false, &previousHup_);
  const sigset_t set = FlusherSignals();
  pthread_sigmask(SIG_UNBLOCK, &set, &previousMask_);
  Resume();
}

OutputFlusher::~OutputFlusher() {
  Pause();
  flushedWriter.store(nullptr);
  if (!termIgnored_) sigaction(SIGTERM, &previousTerm_, nullptr);
  if (!hupIgnored_) sigaction(SIGHUP, &previousHup_, nullptr);
  // From here on an ending signal acts as it did before the flusher (by default
  // it ends the process at once), also during a last flush that an output nobody
  // reads could hold up.
  pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
  writer_.Flush();
}

// Members although they touch only the process's timer: that timer is the
// flusher's, and only while a flusher exists may it run.
// NOLINTNEXTLINE(readability-convert-member-functions-to-static)
void OutputFlusher::Pause() { SetTimer(0); }

// NOLINTNEXTLINE(readability-convert-member-functions-to-static)
void OutputFlusher::Resume() { SetTimer(kPeriodMilliseconds); }

} // namespace vz::headless
