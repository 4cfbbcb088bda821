// A mutual-exclusion lock for data that the interpreter thread and a face's UI
// thread share (the graphics plane's picture), with a header that brings in no
// threads library, so that the core's headers stay free of one: the lock itself
// is the standard library's, made in mutex.cpp.
#pragma once

#include <memory>

namespace vz::platform {

class Mutex {
public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Named as the standard locks name them, so that their guards take it too.
  void lock();
  void unlock();

private:
  struct Lock;
  std::unique_ptr<Lock> lock_;
};

// Holds a Mutex from its making until unlock() or its end.
class [[nodiscard]] MutexLock {
public:
  explicit MutexLock(Mutex& mutex) : mutex_(&mutex) { mutex.lock(); }
  ~MutexLock() { unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  void unlock() {
    if (mutex_ != nullptr) mutex_->unlock();
    mutex_ = nullptr;
  }

private:
  Mutex* mutex_;
};

} // namespace vz::platform
