// The control stack: the frames of gosub and for, and the local variables of the
// code running now. Locals belong to gosub frames: a call gets the frame's own
// set (as the last call at this depth left it) and a return gives the caller's
// back, so the top level and every call depth see their own a..z.
#pragma once

#include <array>
#include <cstdint>

#include "interp/code_landing.h"
#include "platform/limits.h"

namespace vz {

struct LocalFrame {
  std::array<std::int16_t, kVariableCount> value{};
};

enum FrameKind : std::uint16_t { kFrameGosub = 1, kFrameFor = 2 };

struct alignas(128) ControlFrame { // a power-of-two size: frames are found by a shift
  std::uint16_t kind = 0;
  const std::uint8_t* resumeAt = nullptr;
  std::uint32_t resumeGeneration = 0; // direct-line generation when resumeAt is in the token line
  LocalFrame* savedLocals = nullptr;
  LocalFrame locals;
  // The loop variable: a global or local variable, or, when null, the array
  // element arrayIndex. An element is kept by its index, never its address: the
  // array moves whenever the stored program changes size, and next finds the
  // element where the array stands then.
  std::int16_t* loopVariable = nullptr;
  std::int16_t arrayIndex = 0;
  std::int16_t limit = 0;
  std::int16_t step = 0;
  // The loop's end test in one comparison: it ends when (stepped ^ flip) > flippedLimit,
  // flip being 0 for a positive step and -1 (which turns < into >) otherwise.
  std::int16_t flip = 0;
  std::int16_t flippedLimit = 0;
  void SetBounds(int loopLimit, int loopStep) {
    limit = static_cast<std::int16_t>(loopLimit);
    step = static_cast<std::int16_t>(loopStep);
    flip = static_cast<std::int16_t>(step > 0 ? 0 : -1);
    flippedLimit = static_cast<std::int16_t>(limit ^ flip);
  }
  // The compiled code's landing for resumeAt, kept by the step loop (unresolved
  // after every push). It stays good while the frame is on the stack: every change
  // of the program drops the frames that resume in it, and the code with them.
  CodeLanding compiledResume;
  ControlFrame* savedInnermostFor = nullptr; // the innermost for frame below this one
};

// At most kControlSlots - 1 frames are in use; Locals() is always the innermost
// gosub frame's set, or the top level's when no gosub frame is on the stack.
class ControlStack {
public:
  ControlStack() = default;
  ControlStack(const ControlStack&) = delete; // Locals() may point into the object
  ControlStack& operator=(const ControlStack&) = delete;

  LocalFrame& Locals() { return *currentLocals_; }
  int Depth() const { return static_cast<int>(top_ - frames_.data()); }
  const ControlFrame& Frame(int index) const { return frames_[index]; }

  // A new frame on top, its kind, resume position and compiled landing for it
  // (unresolved unless given) set; null when the stack is full. A gosub frame's
  // locals become the current ones.
  ControlFrame* Push(FrameKind kind, const std::uint8_t* resumeAt, std::uint32_t generation,
                     const CodeLanding& compiledResume = CodeLanding{}) {
    if (top_ == &frames_.back()) return nullptr;
    ControlFrame& frame = *top_++;
    frame.kind = kind;
    frame.resumeAt = resumeAt;
    frame.resumeGeneration = generation;
    frame.compiledResume = compiledResume;
    frame.savedInnermostFor = innermostFor_;
    if (kind == kFrameGosub) {
      frame.savedLocals = currentLocals_;
      currentLocals_ = &frame.locals;
      innermostFor_ = &noFor_;
    } else {
      innermostFor_ = &frame;
    }
    return &frame;
  }
  // Pops frames down to the innermost gosub frame and gives back its caller's
  // locals; that frame (its slot still intact until the next push), or null when
  // there was none (every frame is popped then).
  const ControlFrame* PopGosub() {
    while (top_ != frames_.data()) {
      const ControlFrame& frame = *--top_;
      if (frame.kind == kFrameGosub) {
        currentLocals_ = frame.savedLocals;
        innermostFor_ = frame.savedInnermostFor;
        return &frame;
      }
    }
    innermostFor_ = &noFor_;
    return nullptr;
  }
  // The top frame when it is a for frame, else null.
  const ControlFrame* InnermostFor() const { return innermostFor_ == &noFor_ ? nullptr : innermostFor_; }
  ControlFrame* InnermostFor() { return innermostFor_ == &noFor_ ? nullptr : innermostFor_; }
  // The same, but never null: when there is no for frame on top, a frame of no
  // kind whose loop variable is null (IsNoFor tells it), so that a loop's next
  // finds both cases by its one test of the variable.
  ControlFrame& InnermostForOrNone() { return *innermostFor_; }
  bool IsNoFor(const ControlFrame& frame) const { return &frame == &noFor_; }
  // Pops the top frame, which must be a for frame.
  void PopFor() { innermostFor_ = (--top_)->savedInnermostFor; }
  // Keeps the bottom `keep` frames and drops the rest, the current locals going
  // back to those of the innermost gosub frame kept.
  void KeepBottom(int keep) {
    if (keep >= Depth()) return;
    top_ = frames_.data() + keep;
    currentLocals_ = &topLevelLocals_;
    for (int i = 0; i < keep; ++i)
      if (frames_[i].kind == kFrameGosub) currentLocals_ = &frames_[i].locals;
    FindInnermostFor();
  }
  // No frames, and every local of every depth 0.
  void Clear() {
    topLevelLocals_ = LocalFrame{};
    noFor_ = ControlFrame{};
    frames_.fill(ControlFrame{});
    top_ = frames_.data();
    currentLocals_ = &topLevelLocals_;
    innermostFor_ = &noFor_;
  }

private:
  void FindInnermostFor() { innermostFor_ = top_ != frames_.data() && top_[-1].kind == kFrameFor ? top_ - 1 : &noFor_; }

  LocalFrame topLevelLocals_;
  LocalFrame* currentLocals_ = &topLevelLocals_;
  std::array<ControlFrame, kControlSlots> frames_{};
  ControlFrame* top_ = frames_.data();   // past the top frame; at most at the last slot
  ControlFrame noFor_;                   // stays as constructed: no kind, no loop variable
  ControlFrame* innermostFor_ = &noFor_; // the top frame when it is a for frame, else noFor_
};

} // namespace vz
