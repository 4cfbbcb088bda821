/*
 * Keeps key state that any thread may query through atomics, and hands orientation requests to the
 * UI thread. Press sets a deadline for each key and ReleaseExpired enforces it, unless exact
 * releases make Release the one to clear keys.
 */
#include "terminal/terminal_services.h"

namespace vz::terminal {

bool TerminalServices::KeyDown(int virtualKey) {
  if (virtualKey < 0 || virtualKey >= kKeyCount) return false;
  return down_[static_cast<std::size_t>(virtualKey)].load(std::memory_order_relaxed);
}

void TerminalServices::SetOrientation(bool rotated) {
  wantedRotation_.store(rotated, std::memory_order_release);
  // Requests made before the loop takes one share a single wake, and the latest value wins.
  if (!turnAsked_.exchange(true, std::memory_order_acq_rel)) wake_.Signal();
}

std::optional<bool> TerminalServices::TakeOrientation() {
  // Cleared before the value is read, so a request arriving in between raises the flag again.
  if (!turnAsked_.exchange(false, std::memory_order_acq_rel)) return std::nullopt;
  const bool wanted = wantedRotation_.load(std::memory_order_acquire);
  if (wanted == landscape_) return std::nullopt;
  landscape_ = wanted;
  return wanted;
}

void TerminalServices::Press(int virtualKey, Clock::time_point now) {
  if (virtualKey <= 0 || virtualKey >= kKeyCount) return;
  const auto key = static_cast<std::size_t>(virtualKey);
  const bool held = down_[key].exchange(true, std::memory_order_relaxed);
  if (exactReleases_) return;
  // A press at 0 ms is due at 500; a repeat at 480 moves that to 630.
  releaseAt_[key] = now + (held ? kHoldAfterRepeat : kHoldAfterPress);
}

void TerminalServices::Release(int virtualKey) {
  if (virtualKey > 0 && virtualKey < kKeyCount) down_[static_cast<std::size_t>(virtualKey)] = false;
}

void TerminalServices::ReleaseAll() {
  for (auto& key : down_) key = false;
}

std::optional<TerminalServices::Clock::time_point> TerminalServices::ReleaseExpired(Clock::time_point now) {
  if (exactReleases_) return std::nullopt;
  std::optional<Clock::time_point> next;
  for (std::size_t key = 0; key < down_.size(); ++key) {
    if (!down_[key].load(std::memory_order_relaxed)) continue;
    if (releaseAt_[key] <= now) {
      down_[key] = false;
    } else if (!next || releaseAt_[key] < *next) {
      next = releaseAt_[key];
    }
  }
  // The earliest deadline still pending, or nothing when no key is held.
  return next;
}

} // namespace vz::terminal
