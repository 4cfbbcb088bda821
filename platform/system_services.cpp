/*
 * Reads a steady clock and pauses on a condition variable that Cancel wakes.
 */
#include "platform/system_services.h"

#include <chrono>

namespace vz::platform {

std::uint32_t SystemServices::TickCount() {
  using namespace std::chrono;
  const auto since = duration_cast<milliseconds>(steady_clock::now().time_since_epoch());
  // Keeps the low 32 bits: 4294967301 ms gives 5.
  return static_cast<std::uint32_t>(since.count());
}

void SystemServices::Sleep(int milliseconds) {
  if (milliseconds <= 0) return;
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return cancelled_; });
}

void SystemServices::Cancel() {
  {
    // Set under the lock, so a Sleep between its check and its wait cannot miss it.
    std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  wake_.notify_all();
}

} // namespace vz::platform
