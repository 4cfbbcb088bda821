// The web face's queue of what is posted to the UI thread (the browser's main
// thread): input requests, close and the debugger's pauses and resumes from the
// interpreter thread, the cancel code from the keyboard logic itself. Post only stores the event and asks,
// once, for a drain later; it never handles an event, on whatever thread it is
// called, so nothing posted inside a call (Keyboard::InjectCommand posts the
// cancel code) is handled before that call has finished. Drain runs from the
// browser's event loop alone (a task or an animation frame) and hands the
// events out in the order posted.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace vz::web {

struct UiEvent {
  enum class Kind { InputRequest, Char, Close, DebugPause };
  Kind kind;
  unsigned value;
  friend bool operator==(const UiEvent&, const UiEvent&) = default;
};

class UiQueue {
public:
  // `wake` asks the UI thread's event loop for a Drain soon. It is called from
  // the posting thread and must not drain itself.
  explicit UiQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

  void Post(UiEvent event) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      events_.push_back(event);
    }
    if (!wakeAsked_.exchange(true, std::memory_order_acq_rel)) wake_();
  }

  // UI thread, from its event loop: hands every event posted before the call to
  // `handle`, in order. Events posted meanwhile, by a handler too, wait for the
  // next Drain; a Drain called from inside a handler does nothing.
  template <class Handle>
  void Drain(Handle&& handle) {
    if (draining_) return;
    draining_ = true;
    // Cleared before the events are taken: a post after this point asks anew.
    wakeAsked_.store(false, std::memory_order_release);
    std::deque<UiEvent> taken;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      taken.swap(events_);
    }
    for (const UiEvent& event : taken) handle(event);
    draining_ = false;
  }

  bool Empty() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return events_.empty();
  }

private:
  std::function<void()> wake_;
  std::mutex mutex_;
  std::deque<UiEvent> events_;
  std::atomic<bool> wakeAsked_{false};
  bool draining_ = false; // UI thread only
};

} // namespace vz::web
