// The hand-over of one answer from the UI thread to the interpreter thread. The
// interpreter posts a request and blocks until the UI side has put the answer in
// the input buffer; the UI side then blocks until the interpreter has copied it.
// The buffer belongs to the UI side while a request is pending and to nobody
// otherwise. A face that runs the interpreter on its own thread answers inline
// instead: the request is answered before PostInputRequest returns, and nobody
// waits for anybody.
#pragma once

#include <array>
#include <atomic>
#include <span>

#include "control/ui_port.h"
#include "interp/input_source.h"
#include "platform/event.h"
#include "platform/limits.h"

namespace vz {

class InputChannel final : public InputSource {
public:
  explicit InputChannel(UiPort& ui) : ui_(ui) {}

  // From now on every request is answered inline: the UI port answers it (or
  // releases the channel) before its PostInputRequest returns, on the thread
  // that asked; a request it leaves unanswered gets the cancel answer. Call
  // before the first request.
  void AnswerInline() { inline_ = true; }

  // Interpreter thread: ask for input and wait for the answer, which is copied
  // into destination (padded with 0, or cut without a terminator when it fills
  // the destination). After Release() it returns the cancel answer at once.
  void RequestInput(std::span<char16_t> destination, InputKind kind) override;

  // UI thread, only while a request is pending: hand the buffer's content over
  // and wait until it has been taken (inline: mark it answered and return).
  void AnswerInput();

  // The answer being built (UI thread, while a request is pending).
  std::array<char16_t, kSourceLineSize>& Buffer() { return buffer_; }

  // Any thread: the application is closing. A pending or later request returns
  // the cancel answer at once; a pending answer is not waited for.
  void Release();
  bool Released() const { return released_.load(); }

private:
  UiPort& ui_;
  std::array<char16_t, kSourceLineSize> buffer_{};
  platform::AutoResetEvent ready_;
  platform::AutoResetEvent taken_;
  std::atomic<bool> released_{false};
  bool inline_ = false;
  bool answered_ = false; // inline: the pending request has its answer
};

} // namespace vz
