// The control stack: the frames of gosub and for, and the local variables of the
// code running now. Locals belong to gosub frames: a call gets the frame's own
// set (as the last call at this depth left it) and a return gives the caller's
// back, so the top level and every call depth see their own a..z.
#pragma once

#include <array>
#include <climits>
#include <cstdint>

#include "interp/code_landing.h"
#include "platform/limits.h"

namespace vz {

struct LocalFrame {
  std::array<std::int16_t, kVariableCount> value{};
};

enum FrameKind : std::uint16_t { kFrameGosub = 1, kFrameFor = 2 };

struct alignas(128) ControlFrame { // a power-of-two size: frames are found by a shift
  std::uint32_t kind = 0;          // a FrameKind, or 0 for no frame
  const std::uint8_t* resumeAt = nullptr;
  std::uint32_t resumeGeneration = 0; // direct-line generation when resumeAt is in the token line
  LocalFrame* savedLocals = nullptr;
  LocalFrame locals;
  // The loop variable of a for frame over a variable. Every other frame (a loop
  // over an array element, a gosub frame, the frame of no kind under the bottom)
  // points it at the control stack's stand-in and keeps an end test that always
  // fails, so that a loop's next steps any top frame at once and finds out which
  // it was only where its end test fails.
  std::int16_t* loopVariable = nullptr;
  // The array element a loop steps (-1: a variable). An element is kept by its
  // index, never its address: the array moves whenever the stored program changes
  // size, and next finds the element where the array stands then.
  std::int16_t arrayIndex = 0;
  std::int16_t limit = 0;
  std::int16_t step = 0;
  // The loop's end test in one comparison of the stepped value before it is cut
  // to 16 bits: it ends when (value + step) ^ flip > flippedLimit, flip being 0
  // for a positive step and -1 (which turns < into >) otherwise. For a step of 0
  // the limit is taken one higher, so that the loop ends at and below its limit.
  // Where the end test says so, the loop ends or wraps round as the full rule in
  // StepForLoop says (the value at the limit, a sum outside 16 bits).
  std::int32_t wideStep = 0;
  std::int32_t flip = 0;
  std::int32_t flippedLimit = 0;
  static constexpr std::int32_t kAlwaysEnds = INT32_MIN; // a flippedLimit below every sum
  bool IsElementLoop() const { return arrayIndex >= 0; }
  void SetBounds(int loopLimit, int loopStep) {
    limit = static_cast<std::int16_t>(loopLimit);
    step = static_cast<std::int16_t>(loopStep);
    wideStep = step;
    flip = step > 0 ? 0 : -1;
    flippedLimit = (step == 0 ? limit + 1 : limit) ^ flip;
  }
  // The compiled code's landing for resumeAt, kept by the step loop (unresolved
  // after every push). It stays good while the frame is on the stack: every change
  // of the program drops the frames that resume in it, and the code with them.
  CodeLanding compiledResume;
};

// At most kControlSlots - 1 frames are in use; Locals() is always the innermost
// gosub frame's set, or the top level's when no gosub frame is on the stack.
class ControlStack {
public:
  ControlStack() { MarkFreeSlots(); }
  ControlStack(const ControlStack&) = delete; // Locals() may point into the object
  ControlStack& operator=(const ControlStack&) = delete;

  LocalFrame& Locals() { return *currentLocals_; }
  const LocalFrame& Locals() const { return *currentLocals_; }
  int Depth() const { return static_cast<int>(top_ - Bottom()); }
  const ControlFrame& Frame(int index) const { return Bottom()[index]; }
  int GosubDepth() const {
    int calls = 0;
    for (const ControlFrame* frame = Bottom(); frame != top_; ++frame)
      calls += static_cast<int>(frame->kind == kFrameGosub);
    return calls;
  }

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
    if (kind == kFrameGosub) {
      frame.savedLocals = currentLocals_;
      currentLocals_ = &frame.locals;
    }
    return &frame;
  }
  // A gosub frame resuming in the stored program at a landing known already (the
  // compiled gosub): Push without the direct-line generation, which is only looked
  // at for a position in the token line.
  ControlFrame* PushCall(const std::uint8_t* resumeAt, const CodeLanding& compiledResume) {
    if (top_ == &frames_.back()) return nullptr;
    ControlFrame& frame = *top_++;
    frame.kind = kFrameGosub;
    frame.resumeAt = resumeAt;
    frame.compiledResume = compiledResume;
    frame.savedLocals = currentLocals_;
    currentLocals_ = &frame.locals;
    return &frame;
  }
  // Pops frames down to the innermost gosub frame and gives back its caller's
  // locals; that frame (its slot still intact until the next push), or null when
  // there was none (every frame is popped then).
  ControlFrame* PopGosub() {
    if (ControlFrame* frame = PopTopGosub()) return frame; // the usual case
    while (top_ != Bottom()) {
      ControlFrame& frame = *--top_;
      if (frame.kind == kFrameGosub) {
        currentLocals_ = frame.savedLocals;
        return &frame;
      }
      MarkNoFor(frame);
    }
    return nullptr;
  }
  // A for frame's loop: over `variable`, or, when that is null, over the array
  // element `arrayIndex`.
  void SetLoop(ControlFrame& frame, std::int16_t* variable, int arrayIndex, int limit, int step) {
    frame.SetBounds(limit, step);
    if (variable != nullptr) {
      frame.loopVariable = variable;
      frame.arrayIndex = -1;
    } else {
      frame.loopVariable = &standIn_;
      frame.arrayIndex = static_cast<std::int16_t>(arrayIndex);
      frame.flippedLimit = ControlFrame::kAlwaysEnds;
    }
  }
  // The top frame when it is a for frame, else null.
  const ControlFrame* InnermostFor() const { return top_[-1].kind == kFrameFor ? top_ - 1 : nullptr; }
  ControlFrame* InnermostFor() { return top_[-1].kind == kFrameFor ? top_ - 1 : nullptr; }
  // The same, but never null: when there is no for frame on top, a frame of
  // another kind or of no kind (IsNoFor tells it), whose end test always fails.
  ControlFrame& InnermostForOrNone() { return top_[-1]; }
  static bool IsNoFor(const ControlFrame& frame) { return frame.kind != kFrameFor; }
  // Pops the top frame, which must be a for frame.
  void PopFor() { MarkNoFor(*--top_); }
  // The gosub frame on top popped, its caller's locals given back; null, with
  // nothing changed, when the top frame is not a gosub frame.
  ControlFrame* PopTopGosub() {
    if (top_[-1].kind != kFrameGosub) return nullptr;
    ControlFrame& frame = *--top_;
    currentLocals_ = frame.savedLocals;
    return &frame;
  }
  // Keeps the bottom `keep` frames and drops the rest, the current locals going
  // back to those of the innermost gosub frame kept.
  void KeepBottom(int keep) {
    if (keep >= Depth()) return;
    while (top_ != Bottom() + keep) MarkNoFor(*--top_);
    currentLocals_ = &topLevelLocals_;
    for (int i = 0; i < keep; ++i)
      if (Bottom()[i].kind == kFrameGosub) currentLocals_ = &Bottom()[i].locals;
  }
  // No frames, and every local of every depth 0.
  void Clear() {
    topLevelLocals_ = LocalFrame{};
    frames_.fill(ControlFrame{});
    MarkFreeSlots();
    top_ = Bottom();
    currentLocals_ = &topLevelLocals_;
  }

private:
  // A slot that holds no loop over a variable: its next steps the stand-in, and
  // its end test fails. Every slot but those of for frames is marked: slot 0, the
  // free slots above the top and the gosub frames (pushed into free slots); a for
  // frame's slot is marked again as the frame is dropped.
  void MarkNoFor(ControlFrame& frame) {
    frame.loopVariable = &standIn_;
    frame.flippedLimit = ControlFrame::kAlwaysEnds;
  }
  void MarkFreeSlots() {
    for (ControlFrame& frame : frames_) MarkNoFor(frame);
  }
  ControlFrame* Bottom() { return frames_.data() + 1; }
  const ControlFrame* Bottom() const { return frames_.data() + 1; }

  LocalFrame topLevelLocals_;
  LocalFrame* currentLocals_ = &topLevelLocals_;
  // Slot 0 lies under the bottom frame and is never written: a frame of no kind
  // with no loop variable, which the top frame's place shows when the stack is empty.
  std::array<ControlFrame, kControlSlots + 1> frames_{};
  ControlFrame* top_ = frames_.data() + 1; // past the top frame; at most at the last slot
  std::int16_t standIn_ = 0;               // what next steps in a frame that is not a loop over a variable
};

} // namespace vz
