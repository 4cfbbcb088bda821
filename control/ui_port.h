// What the interpreter thread and the keyboard logic ask of the UI side. A face
// implements it on its own event queue: every Post call may come from the
// interpreter thread and must only queue the event for the UI thread, in order.
#pragma once

#include "interp/input_source.h"

namespace vz {

class UiPort {
public:
  virtual ~UiPort() = default;
  // The interpreter wants input of this kind (queued, handled in order).
  virtual void PostInputRequest(InputKind kind) = 0;
  // A character message for the UI thread's keyboard logic (used for the cancel
  // code 3 that a command injection posts).
  virtual void PostChar(char16_t ch) = 0;
  // The interpreter's driver loop has ended: close the application.
  virtual void PostClose() = 0;

  // UI thread only: the 500 ms cursor-blink timer, and an immediate repaint of one
  // cell (the blink cell).
  virtual void StartBlinkTimer() {}
  virtual void StopBlinkTimer() {}
  virtual void RepaintCell(int /*column*/, int /*row*/) {}
};

// A UI port for a session in which nobody answers (a listing, which never asks
// for input, and tests that only look at the core): whatever is posted is
// dropped.
class NullUiPort final : public UiPort {
public:
  void PostInputRequest(InputKind /*kind*/) override {}
  void PostChar(char16_t /*ch*/) override {}
  void PostClose() override {}
};

} // namespace vz
