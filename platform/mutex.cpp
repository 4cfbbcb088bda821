/*
 * Forwards locking to a heap-held std::mutex.
 */
#include "platform/mutex.h"

#include <mutex>

namespace vz::platform {

struct Mutex::Lock {
  std::mutex mutex;
};

Mutex::Mutex() : lock_(std::make_unique<Lock>()) {}
// Defaulted here, where Lock is complete and unique_ptr can delete it.
Mutex::~Mutex() = default;

void Mutex::lock() { lock_->mutex.lock(); }
void Mutex::unlock() { lock_->mutex.unlock(); }

} // namespace vz::platform
