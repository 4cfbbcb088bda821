/*
 * Carries a call to the receiver's thread as an event of its own type in Qt's queue.
 */
#include "shell/posted_call.h"

#include <QCoreApplication>
#include <memory>

#include "shell/thread_handoff.h"

namespace vz::shell {

PostedCall::PostedCall(QObject* receiver, std::function<void()> call) : QObject(receiver), call_(std::move(call)) {}

QEvent::Type PostedCall::EventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

void PostedCall::Post() {
  auto event = std::make_unique<QEvent>(EventType());
  // Must come before postEvent: once queued, the event may be handled on the other thread before
  // this one goes on.
  handoff::Released(this);
  QCoreApplication::postEvent(this, event.release()); // the queue owns it now
}

bool PostedCall::event(QEvent* event) {
  handoff::Acquired(this);
  if (event->type() != EventType()) return QObject::event(event);
  if (call_) call_();
  return true;
}

} // namespace vz::shell
