// The device services of the window: the host clock and an interruptible
// pause, the key state kept from the window's press and release events, and
// the display orientation, which turns the window. Orientation requests are
// merged: however fast a program turns the display, at most one turn waits in
// the window's queue, and it shows the orientation asked for last.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

#include <QObject>
#include <QPointer>

#include "platform/system_services.h"
#include "shell/posted_call.h"

namespace vz::shell {

class WindowServices final : public platform::SystemServices {
public:
  // `turn` runs on the receiver's thread with the orientation asked for.
  void Connect(QObject* receiver, std::function<void(bool)> turn);

  bool KeyDown(int virtualKey) override;
  void SetOrientation(bool rotated) override;

  // Turns posted to the window and not yet made: at most 1, however fast a
  // program turns the display.
  std::uint64_t TurnsWaiting() const {
    return turnsPosted_.load(std::memory_order_relaxed) - turnsMade_.load(std::memory_order_relaxed);
  }

  // UI thread: the key state table.
  void Press(int virtualKey);
  void Release(int virtualKey);
  void ReleaseAll();

private:
  static constexpr int kKeyCount = 256;
  std::array<std::atomic<bool>, kKeyCount> down_{};
  std::atomic<bool> wantedRotation_{false};
  std::atomic<bool> turnPending_{false};
  std::atomic<std::uint64_t> turnsPosted_{0};
  std::atomic<std::uint64_t> turnsMade_{0};
  PostedCallHandle turnRequest_;
};

} // namespace vz::shell
