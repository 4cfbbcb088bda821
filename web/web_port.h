// The UI port of the web face: every post goes into the UI queue, to be handled
// by the face when the browser's event loop drains it. The blink timer is the
// page's; a repaint of the blink cell is picked up by the next animation frame.
#pragma once

#include <functional>

#include "control/ui_port.h"
#include "web/ui_queue.h"

namespace vz::web {

class WebPort final : public UiPort {
public:
  WebPort(UiQueue& queue, std::function<void(bool)> blinkTimer, std::function<void()> repaint)
      : queue_(queue), blinkTimer_(std::move(blinkTimer)), repaint_(std::move(repaint)) {}

  void PostInputRequest(InputKind kind) override {
    queue_.Post({UiEvent::Kind::InputRequest, static_cast<unsigned>(kind)});
  }
  void PostChar(char16_t ch) override { queue_.Post({UiEvent::Kind::Char, ch}); }
  void PostClose() override { queue_.Post({UiEvent::Kind::Close, 0}); }
  void StartBlinkTimer() override { blinkTimer_(true); }
  void StopBlinkTimer() override { blinkTimer_(false); }
  void RepaintCell(int /*column*/, int /*row*/) override { repaint_(); }

private:
  UiQueue& queue_;
  std::function<void(bool)> blinkTimer_;
  std::function<void()> repaint_;
};

} // namespace vz::web
