// A call that any thread can ask the UI thread to make: Post() queues one
// event, and the call runs when the UI thread's loop takes it. It lives as a
// child of a receiver on the UI thread and goes with it; posts made after
// that are dropped. Everything the posting thread wrote before Post() is seen
// by the call (the queue orders it; see thread_handoff.h for the checker).
#pragma once

#include <functional>

#include <QEvent>
#include <QObject>
#include <QPointer>

namespace vz::shell {

class PostedCall final : public QObject {
public:
  PostedCall(QObject* receiver, std::function<void()> call);

  // From any thread: runs the call once on the receiver's thread, later.
  void Post();

protected:
  bool event(QEvent* event) override;

private:
  static QEvent::Type EventType();

  std::function<void()> call_;
};

// The PostedCall of a receiver that may go away: Post() does nothing once it has.
class PostedCallHandle {
public:
  void Connect(QObject* receiver, std::function<void()> call) {
    call_ = new PostedCall(receiver, std::move(call)); // owned by the receiver
  }
  bool Post() {
    PostedCall* call = call_.data();
    if (call == nullptr) return false;
    call->Post();
    return true;
  }

private:
  QPointer<PostedCall> call_;
};

} // namespace vz::shell
