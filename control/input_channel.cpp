#include "control/input_channel.h"

#include <algorithm>

namespace vz {

void InputChannel::RequestInput(std::span<char16_t> destination, InputKind kind) {
  if (!released_.load()) {
    answered_ = false;
    ui_.PostInputRequest(kind);
    if (!inline_) ready_.Wait();
  }
  if (released_.load() || (inline_ && !answered_)) {
    // Closing: whatever the UI side may have put in the buffer, the answer is
    // the cancel code, and nobody waits for it to be taken.
    std::fill(destination.begin(), destination.end(), char16_t{0});
    if (!destination.empty()) destination[0] = kCancelCode;
    buffer_[0] = 0;
    if (!inline_) taken_.Set();
    return;
  }
  // Copy up to the terminator, then terminators up to the capacity; an answer
  // as long as the destination is cut without one.
  bool ended = false;
  for (std::size_t i = 0; i < destination.size(); ++i) {
    if (!ended && i < buffer_.size()) {
      destination[i] = buffer_[i];
      ended = buffer_[i] == 0;
    } else {
      destination[i] = 0;
    }
  }
  buffer_[0] = 0;
  if (!inline_) taken_.Set();
}

void InputChannel::AnswerInput() {
  if (inline_) {
    answered_ = true;
    return;
  }
  ready_.Set();
  if (released_.load()) return;
  taken_.Wait();
}

void InputChannel::Release() {
  released_.store(true);
  ready_.Set();
  taken_.Set();
}

} // namespace vz
