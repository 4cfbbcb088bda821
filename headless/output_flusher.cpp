#include "headless/output_flusher.h"

#include <pthread.h>
#include <cerrno>
#include <ctime>

namespace vz::headless {
namespace {

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

bool Ignored(int signal) {
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

} // namespace

OutputFlusher::OutputFlusher(OutputWriter& writer)
    : writer_(writer), termIgnored_(Ignored(SIGTERM)), hupIgnored_(Ignored(SIGHUP)) {
  const sigset_t set = EndingSignals();
  pthread_sigmask(SIG_BLOCK, &set, &previousMask_);
  thread_ = std::thread([this] { Run(); });
}

OutputFlusher::~OutputFlusher() {
  stopping_.store(true);
  // Any signal of the set wakes the thread at once; it sees the stop and ends.
  pthread_kill(thread_.native_handle(), SIGHUP);
  thread_.join();
  // A signal that came meanwhile takes effect now, before a last flush that an
  // output nobody reads could hold up.
  pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
  writer_.Flush();
}

void OutputFlusher::Run() {
  const sigset_t set = EndingSignals();
  const timespec period{0, kPeriodMilliseconds * 1000000L};
  for (;;) {
    const int signal = sigtimedwait(&set, nullptr, &period);
    if (stopping_.load()) return;
    if (signal != SIGTERM && signal != SIGHUP) {
      writer_.FlushAvailable(std::chrono::milliseconds(0));
    } else {
      if ((signal == SIGTERM && termIgnored_) || (signal == SIGHUP && hupIgnored_)) continue;
      // What the output takes within a moment goes out (a reader that has
      // stopped reading does not keep the process alive); then end as the
      // signal would have ended us.
      writer_.FlushAvailable(std::chrono::milliseconds(kSignalPatienceMilliseconds));
      std::signal(signal, SIG_DFL);
      sigset_t one;
      sigemptyset(&one);
      sigaddset(&one, signal);
      pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
      raise(signal);
    }
  }
}

} // namespace vz::headless
