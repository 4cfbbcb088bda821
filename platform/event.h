// An auto-reset event: Set() releases exactly one Wait(), and an event set while
// nobody waits stays set until the next Wait() takes it.
#pragma once

#include <semaphore>

namespace vz::platform {

class AutoResetEvent {
public:
  void Set() {
    // A binary semaphore released twice is undefined; keep it at most 1.
    (void)signalled_.try_acquire();
    signalled_.release();
  }
  void Wait() { signalled_.acquire(); }

private:
  std::binary_semaphore signalled_{0};
};

} // namespace vz::platform
