#include "headless/inline_port.h"

#include <optional>

namespace vz::headless {

void InlinePort::PostInputRequest(InputKind kind) {
  surface_.Flush(false);
  // Everything is written out and nothing more is until the answer: the
  // periodic flush has nothing to do meanwhile.
  flusher_.Pause();
  Keyboard& keyboard = session_->keyboard;
  keyboard.OnInputRequest(kind);
  while (keyboard.InputActive()) {
    const std::optional<KeyPress> press = out_.Failed() ? std::nullopt : keys_.Next();
    if (!press) {
      stopped_ = true;
      session_->RequestStop();
      break;
    }
    surface_.SetWriteTyped(!terminal_ || press->scripted);
    DeliverKey(keyboard, *press);
  }
  flusher_.Resume();
}

} // namespace vz::headless
