// The device services of the terminal face: the host clock and pause, the key
// state, and the display orientation. A terminal reports presses (and repeats
// while a key is held) but, without the progressive keyboard protocol, no
// releases: a key then counts as held until a short while after its last press
// or repeat. With the protocol's release reports a key is held exactly until
// its release.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <optional>

#include "platform/system_services.h"
#include "terminal/wake_signal.h"

namespace vz::terminal {

class TerminalServices final : public platform::SystemServices {
public:
  using Clock = std::chrono::steady_clock;
  // How long a key counts as held after its first press (terminals wait about
  // half a second before the first repeat) and after a repeat.
  static constexpr std::chrono::milliseconds kHoldAfterPress{500};
  static constexpr std::chrono::milliseconds kHoldAfterRepeat{150};

  explicit TerminalServices(const WakeSignal& wake) : wake_(wake) {}

  bool KeyDown(int virtualKey) override;
  void SetOrientation(bool rotated) override;

  // UI thread: the key state.
  void SetExactReleases(bool exact) { exactReleases_ = exact; }
  void Press(int virtualKey, Clock::time_point now);
  void Release(int virtualKey);
  void ReleaseAll();
  // Lets go of the keys whose time is up; the time of the next one, if any.
  std::optional<Clock::time_point> ReleaseExpired(Clock::time_point now);

  // UI thread: the orientation asked for, when it changed since the last call.
  std::optional<bool> TakeOrientation();
  bool Landscape() const { return landscape_; }

private:
  static constexpr int kKeyCount = 256;
  const WakeSignal& wake_;
  std::array<std::atomic<bool>, kKeyCount> down_{};
  std::array<Clock::time_point, kKeyCount> releaseAt_{};
  bool exactReleases_ = false;
  std::atomic<bool> wantedRotation_{false};
  std::atomic<bool> turnAsked_{false};
  bool landscape_ = false;
};

} // namespace vz::terminal
