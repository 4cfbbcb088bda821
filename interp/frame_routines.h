// Pushing and popping the frames of gosub and for. Inline, because the statement
// routines and the compiled steps both do it on every call and every round of a
// loop.
#pragma once

#include "interp/interpreter.h"

namespace vz {

inline bool Interpreter::PushGosubFrame(Position resumeAt) {
  if (control_.Push(kFrameGosub, resumeAt, directGeneration_) != nullptr) return true;
  ReportError(Error::StackOverflow);
  return false;
}

inline ControlFrame* Interpreter::PopGosubFrame() {
  ControlFrame* frame = control_.PopGosub();
  if (frame == nullptr) ReportError(Error::StackUnderflow);
  return frame;
}

inline const ControlFrame* Interpreter::StepForLoop() {
  const ControlFrame* const innermost = control_.InnermostFor();
  if (innermost == nullptr) {
    ReportError(Error::NextWithoutFor);
    return nullptr;
  }
  const ControlFrame& frame = *innermost;
  void* variable = frame.loopVariable;
  if (frame.IsElementLoop()) {
    variable = ArrayElement(frame.arrayIndex); // the element where the array stands now
    if (variable == nullptr) return nullptr;
  }
  const int value = LoadValue(variable);
  if (value == frame.limit) {
    control_.PopFor();
    return nullptr;
  }
  const int stepped = static_cast<std::int16_t>(value + frame.step);
  StoreValue(variable, stepped);
  const bool again = frame.step > 0 ? stepped <= frame.limit : stepped >= frame.limit;
  if (again) return &frame;
  control_.PopFor();
  return nullptr;
}

} // namespace vz
