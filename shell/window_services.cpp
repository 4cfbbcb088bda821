#include "shell/window_services.h"

#include <QMetaObject>

namespace vz::shell {

void WindowServices::Connect(QObject* receiver, std::function<void(bool)> turn) {
  receiver_ = receiver;
  turn_ = std::move(turn);
}

bool WindowServices::KeyDown(int virtualKey) {
  if (virtualKey < 0 || virtualKey >= kKeyCount) return false;
  return down_[static_cast<std::size_t>(virtualKey)].load(std::memory_order_relaxed);
}

void WindowServices::SetOrientation(bool rotated) {
  QObject* receiver = receiver_.data();
  if (receiver == nullptr) return;
  QMetaObject::invokeMethod(
      receiver,
      [this, rotated] {
        if (turn_) turn_(rotated);
      },
      Qt::QueuedConnection);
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
