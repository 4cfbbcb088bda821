#include "shell/window_services.h"

namespace vz::shell {

void WindowServices::Connect(QObject* receiver, std::function<void(bool)> turn) {
  turnRequest_.Connect(receiver, [this, turn = std::move(turn)] {
    // Cleared before the orientation is read: a request made after this point
    // posts a turn of its own, so the last one asked for is never lost.
    turnPending_.store(false, std::memory_order_release);
    turnsMade_.fetch_add(1, std::memory_order_relaxed);
    turn(wantedRotation_.load(std::memory_order_acquire));
  });
}

bool WindowServices::KeyDown(int virtualKey) {
  if (virtualKey < 0 || virtualKey >= kKeyCount) return false;
  return down_[static_cast<std::size_t>(virtualKey)].load(std::memory_order_relaxed);
}

void WindowServices::SetOrientation(bool rotated) {
  wantedRotation_.store(rotated, std::memory_order_release);
  // One turn in flight at a time; it takes the latest orientation asked for.
  if (turnPending_.exchange(true, std::memory_order_acq_rel)) return;
  turnsPosted_.fetch_add(1, std::memory_order_relaxed);
  if (!turnRequest_.Post()) {
    turnsPosted_.fetch_sub(1, std::memory_order_relaxed);
    turnPending_.store(false, std::memory_order_release);
  }
}

void WindowServices::Press(int virtualKey) {
  if (virtualKey >= 0 && virtualKey < kKeyCount) down_[static_cast<std::size_t>(virtualKey)] = true;
}

void WindowServices::Release(int virtualKey) {
  if (virtualKey >= 0 && virtualKey < kKeyCount) down_[static_cast<std::size_t>(virtualKey)] = false;
}

void WindowServices::ReleaseAll() {
  for (auto& key : down_) key = false;
}

} // namespace vz::shell
