// The UI port of the window: what the interpreter thread and the keyboard logic
// post become events on the window's queue, handled in the order posted on the
// UI thread; the blink timer and the blink cell's repaint are the window's.
#pragma once

#include <functional>

#include <QEvent>
#include <QObject>
#include <QPointer>

#include "control/ui_port.h"

namespace vz::shell {

// A posted message of the core, delivered to the window as an event.
class PortEvent final : public QEvent {
public:
  enum class Kind { InputRequest, Char, Close };
  static QEvent::Type EventType();

  PortEvent(Kind kind, unsigned value) : QEvent(EventType()), kind_(kind), value_(value) {}
  Kind PortKind() const { return kind_; }
  unsigned Value() const { return value_; }

private:
  Kind kind_;
  unsigned value_;
};

// What the window does with the UI-thread calls of the port.
struct PortHandlers {
  std::function<void()> startBlinkTimer;
  std::function<void()> stopBlinkTimer;
  std::function<void(int, int)> repaintCell;
};

class WindowPort final : public UiPort {
public:
  void Connect(QObject* receiver, PortHandlers handlers);

  void PostInputRequest(InputKind kind) override;
  void PostChar(char16_t ch) override;
  void PostClose() override;
  void StartBlinkTimer() override;
  void StopBlinkTimer() override;
  void RepaintCell(int column, int row) override;

private:
  void Post(PortEvent::Kind kind, unsigned value);

  QPointer<QObject> receiver_;
  PortHandlers handlers_;
};

} // namespace vz::shell
