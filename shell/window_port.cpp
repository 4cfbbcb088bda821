/*
 * Brings the port's calls to the window by two routes. The posting methods pack their argument as
 * a number into an event for the receiver's queue, while the blink and repaint calls run a
 * connected handler at once, on the calling thread, or do nothing if it is empty.
 */
#include "shell/window_port.h"

#include <QCoreApplication>

#include <memory>

#include "shell/thread_handoff.h"

namespace vz::shell {

QEvent::Type PortEvent::EventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

void WindowPort::Connect(QObject* receiver, PortHandlers handlers) {
  // Neither member has a lock, so connect before another thread can post.
  receiver_ = receiver;
  handlers_ = std::move(handlers);
}

// With no receiver, before Connect or after its destruction, the message is dropped silently.
void WindowPort::Post(PortEvent::Kind kind, unsigned value) {
  // postEvent is safe from any thread and keeps the order of the posts.
  if (QObject* receiver = receiver_.data()) {
    auto event = std::make_unique<PortEvent>(kind, value);
    handoff::Released(this);
    QCoreApplication::postEvent(receiver, event.release()); // the queue owns it now
  }
}

void WindowPort::PostInputRequest(InputKind kind) { Post(PortEvent::Kind::InputRequest, static_cast<unsigned>(kind)); }

void WindowPort::PostChar(char16_t ch) { Post(PortEvent::Kind::Char, ch); }

void WindowPort::PostClose() { Post(PortEvent::Kind::Close, 0); }

void WindowPort::StartBlinkTimer() {
  if (handlers_.startBlinkTimer) handlers_.startBlinkTimer();
}

void WindowPort::StopBlinkTimer() {
  if (handlers_.stopBlinkTimer) handlers_.stopBlinkTimer();
}

void WindowPort::RepaintCell(int column, int row) {
  if (handlers_.repaintCell) handlers_.repaintCell(column, row);
}

} // namespace vz::shell
