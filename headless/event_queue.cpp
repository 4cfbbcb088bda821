/*
 * Hands events between threads in the order they were posted: Pop sleeps until Push has added one,
 * then removes it.
 */
#include "headless/event_queue.h"

namespace vz::headless {

void EventQueue::Push(UiEvent event) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
  }
  posted_.notify_one();
}

UiEvent EventQueue::Pop() {
  std::unique_lock lock(mutex_);
  posted_.wait(lock, [this] { return !events_.empty(); });
  const UiEvent event = events_.front();
  events_.pop_front();
  return event;
}

} // namespace vz::headless
