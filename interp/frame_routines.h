// Pushing and popping the frames of gosub and for. Inline, because the statement
// routines and the compiled steps both do it on every call and every round of a
// loop.
#pragma once

#include "interp/interpreter.h"

namespace vz {

inline bool Interpreter::PushGosubFrame(Position resumeAt) {
  if (controlDepth_ + 1 >= kControlSlots) { ReportError(Error::StackOverflow); return false; }
  ControlFrame& frame = controlStack_[controlDepth_++];
  frame.kind = kFrameGosub;
  frame.resumeAt = resumeAt;
  frame.resumeGeneration = directGeneration_;
  frame.savedLocals = currentLocals_;
  currentLocals_ = &frame.locals;
  return true;
}

inline const ControlFrame* Interpreter::PopGosubFrame() {
  if (controlDepth_ == 0) { ReportError(Error::StackUnderflow); return nullptr; }
  for (;;) {
    const ControlFrame& frame = controlStack_[--controlDepth_];
    if (frame.kind == kFrameGosub) {
      currentLocals_ = frame.savedLocals;
      return &frame;
    }
    if (controlDepth_ == 0) { ReportError(Error::StackUnderflow); return nullptr; }
  }
}

inline const ControlFrame* Interpreter::StepForLoop() {
  if (controlDepth_ == 0 || controlStack_[controlDepth_ - 1].kind != kFrameFor) {
    ReportError(Error::NextWithoutFor);
    return nullptr;
  }
  const ControlFrame& frame = controlStack_[controlDepth_ - 1];
  void* variable = frame.loopVariable;
  if (variable == nullptr) {
    variable = ArrayElement(frame.arrayIndex);   // the element where the array stands now
    if (variable == nullptr) return nullptr;
  }
  const int value = LoadValue(variable);
  if (value == frame.limit) { --controlDepth_; return nullptr; }
  const int stepped = static_cast<std::int16_t>(value + frame.step);
  StoreValue(variable, stepped);
  const bool again = frame.step > 0 ? stepped <= frame.limit : stepped >= frame.limit;
  if (again) return &frame;
  --controlDepth_;
  return nullptr;
}

} // namespace vz
