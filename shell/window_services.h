// The device services of the window: the host clock and an interruptible
// pause, the key state kept from the window's press and release events, and
// the display orientation, which turns the window.
#pragma once

#include <array>
#include <atomic>
#include <functional>

#include <QPointer>
#include <QObject>

#include "platform/services.h"

namespace vz::shell {

class WindowServices final : public platform::SystemServices {
public:
  // `turn` runs on the receiver's thread with the orientation asked for.
  void Connect(QObject* receiver, std::function<void(bool)> turn);

  bool KeyDown(int virtualKey) override;
  void SetOrientation(bool rotated) override;

  // UI thread: the key state table.
  void Press(int virtualKey);
  void Release(int virtualKey);
  void ReleaseAll();

private:
  static constexpr int kKeyCount = 256;
  std::array<std::atomic<bool>, kKeyCount> down_{};
  QPointer<QObject> receiver_;
  std::function<void(bool)> turn_;
};

} // namespace vz::shell
