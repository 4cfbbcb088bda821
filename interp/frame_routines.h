// Pushing and popping the frames of gosub and for. Inline, because the statement
// routines and the compiled steps both do it on every call and every round of a
// loop.
#pragma once

#include "interp/statement_routines.h"
#include "interp/statement_rules.h"

namespace vz {

inline bool StatementRoutines::PushGosubFrame(Position resumeAt) {
  if (control_.Push(kFrameGosub, resumeAt, directGeneration_) != nullptr) return true;
  ReportError(Error::StackOverflow);
  return false;
}

inline ControlFrame* StatementRoutines::PopGosubFrame() {
  ControlFrame* frame = control_.PopGosub();
  if (frame == nullptr) ReportError(Error::StackUnderflow);
  return frame;
}

inline bool StatementRoutines::EnterForLoop(void* storage, std::int16_t* variable, int arrayIndex, int start, int limit,
                                            int step, Position resumeAt, const Landing& resume) {
  if (control_.Depth() + 1 >= kControlSlots) {
    ReportError(Error::StackOverflow); // the variable is not assigned
    return false;
  }
  StoreValue(storage, start);
  ControlFrame& frame = *control_.Push(kFrameFor, resumeAt, directGeneration_, resume);
  control_.SetLoop(frame, variable, arrayIndex, limit, step);
  return true;
}

inline const ControlFrame* StatementRoutines::StepForLoop() {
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
  int stored;
  const bool again = NextGoesRound(LoadValue(variable), frame.limit, frame.step, stored);
  StoreValue(variable, stored);
  if (again) return &frame;
  control_.PopFor();
  return nullptr;
}

} // namespace vz
