// The UI port and the console surface of the terminal face. What the
// interpreter thread posts is queued in order and wakes the face's loop; what
// the screen model reports only raises flags (something to show, a beep) and
// wakes the loop once, so a printing program never waits for the terminal.
// The blink timer's state is kept for the loop, which runs it.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "console/surface.h"
#include "control/ui_port.h"
#include "terminal/wake_signal.h"

namespace vz::terminal {

struct PortEvent {
  enum class Type { InputRequest, Char, Close };
  Type type = Type::Close;
  InputKind kind = InputKind::Line;
  char16_t ch = 0;
};

class TerminalPort final : public UiPort {
public:
  explicit TerminalPort(const WakeSignal& wake) : wake_(wake) {}

  void PostInputRequest(InputKind kind) override { Push({PortEvent::Type::InputRequest, kind, 0}); }
  void PostChar(char16_t ch) override { Push({PortEvent::Type::Char, InputKind::Line, ch}); }
  void PostClose() override { Push({PortEvent::Type::Close, InputKind::Line, 0}); }
  // UI thread.
  void StartBlinkTimer() override {
    blinkRunning_ = true;
    blinkRestarted_ = true;
  }
  void StopBlinkTimer() override { blinkRunning_ = false; }
  void RepaintCell(int, int) override { repaint_ = true; }

  // UI thread: the next posted event, if any.
  std::optional<PortEvent> Take();
  bool BlinkRunning() const { return blinkRunning_; }
  // Whether the timer was (re)started since the last call: its period starts anew.
  bool TakeBlinkRestart() { return std::exchange(blinkRestarted_, false); }
  bool TakeRepaint() { return std::exchange(repaint_, false); }

private:
  void Push(PortEvent event);

  const WakeSignal& wake_;
  std::mutex mutex_;
  std::deque<PortEvent> events_;
  bool blinkRunning_ = false;
  bool blinkRestarted_ = false;
  bool repaint_ = false;
};

class TerminalSurface final : public ConsoleSurface {
public:
  explicit TerminalSurface(const WakeSignal& wake) : wake_(wake) {}

  // The face draws from the screen's cells at each frame: a change marks the
  // frame as due.
  void DrawCell(int, int) override { MarkChanged(); }
  void DrawCells(int, int, int) override { MarkChanged(); }
  void EndOutput() override { MarkChanged(); }
  void InvalidateRows(int, int) override { MarkChanged(); }
  void ScrollRows(int, int) override { MarkChanged(); }
  void InvalidateAll() override { MarkChanged(); }
  void RepaintGraphics() override { MarkChanged(); }
  void ShowPixel(int, int, Colour) override { MarkChanged(); }
  void Beep() override {
    beep_.store(true, std::memory_order_relaxed);
    MarkChanged();
  }

  // Any thread: the picture changed.
  void MarkChanged() {
    // Read first: while a frame is due, output sets nothing and wakes no one.
    if (changed_.load(std::memory_order_acquire)) return;
    if (!changed_.exchange(true, std::memory_order_acq_rel)) wake_.Signal();
  }
  // UI thread: whether anything changed since the last call (cleared before
  // the picture is read, so a change made while it is drawn is not lost).
  bool TakeChanged() { return changed_.exchange(false, std::memory_order_acq_rel); }
  bool Changed() const { return changed_.load(std::memory_order_acquire); }
  bool TakeBeep() { return beep_.exchange(false, std::memory_order_relaxed); }

private:
  const WakeSignal& wake_;
  std::atomic<bool> changed_{true};
  std::atomic<bool> beep_{false};
};

} // namespace vz::terminal
