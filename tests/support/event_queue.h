// A UI port on a plain event queue: what the interpreter thread and the keyboard
// logic post, popped in order by the test thread that drives the session, for
// the tests of a session whose interpreter runs on a thread of its own.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include "control/ui_port.h"

namespace vz::testing {

struct UiEvent {
  enum class Type { InputRequest, Char, Close };
  Type type = Type::Close;
  InputKind kind = InputKind::Line; // InputRequest
  char16_t ch = 0;                  // Char
};

class EventQueue final : public UiPort {
public:
  void PostInputRequest(InputKind kind) override { Push({UiEvent::Type::InputRequest, kind, 0}); }
  void PostChar(char16_t ch) override { Push({UiEvent::Type::Char, InputKind::Line, ch}); }
  void PostClose() override { Push({UiEvent::Type::Close, InputKind::Line, 0}); }

  // Waits for the next event.
  UiEvent Pop() {
    std::unique_lock lock(mutex_);
    posted_.wait(lock, [this] { return !events_.empty(); });
    const UiEvent event = events_.front();
    events_.pop_front();
    return event;
  }

private:
  void Push(UiEvent event) {
    {
      std::lock_guard lock(mutex_);
      events_.push_back(event);
    }
    posted_.notify_one();
  }

  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<UiEvent> events_;
};

} // namespace vz::testing
