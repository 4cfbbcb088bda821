// An auto-reset event: Set() releases exactly one Wait(), and an event set while
// nobody waits stays set until the next Wait() takes it; setting a set event
// changes nothing. Built on a mutex and a condition variable, which behave alike
// in every standard library (a binary semaphore's try_acquire does not: in some it
// never returns on an empty semaphore).
#pragma once

#include <condition_variable>
#include <mutex>

namespace vz::platform {

class AutoResetEvent {
public:
  void Set() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      signalled_ = true;
    }
    wake_.notify_one();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return signalled_; });
    signalled_ = false;
  }

private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool signalled_ = false;
};

} // namespace vz::platform
