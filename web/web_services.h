// The device services of the web face: the host clock and an interruptible
// pause, the key state kept from the page's keydown and keyup events, and the
// orientation the page turns its console to.
#pragma once

#include <array>
#include <atomic>

#include "platform/system_services.h"

namespace vz::web {

class WebServices final : public platform::SystemServices {
public:
  bool KeyDown(int virtualKey) override {
    if (virtualKey < 0 || virtualKey >= kKeyCount) return false;
    return down_[static_cast<std::size_t>(virtualKey)].load(std::memory_order_relaxed);
  }
  void SetOrientation(bool rotated) override { rotated_.store(rotated, std::memory_order_release); }
  bool Rotated() const { return rotated_.load(std::memory_order_acquire); }

  // UI thread: the key state table.
  void Press(int virtualKey, bool down) {
    if (virtualKey >= 0 && virtualKey < kKeyCount) down_[static_cast<std::size_t>(virtualKey)] = down;
  }
  void ReleaseAll() {
    for (auto& key : down_) key = false;
  }

private:
  static constexpr int kKeyCount = 256;
  std::array<std::atomic<bool>, kKeyCount> down_{};
  std::atomic<bool> rotated_{false};
};

} // namespace vz::web
