// Statements that decide where execution goes next, and the control stack on which
// gosub and for leave their frames (at most 7 frames in use of the 8 slots).
#include <algorithm>

#include "interp/frame_routines.h"
#include "interp/statement_routines.h"

namespace vz {

void StatementRoutines::JumpToLine(int number) {
  Byte* record = FindLine(static_cast<std::uint16_t>(number));
  if (record == nullptr) {
    ReportError(Error::LineNotFound, static_cast<std::uint16_t>(number));
    return;
  }
  execPointer_ = record;
  directMode_ = false;
  EnterLine();
}

void StatementRoutines::DoGoto() {
  const int number = EvalExpression();
  if (!stopFlag_) JumpToLine(number);
}

void StatementRoutines::DoGosub() {
  const int number = EvalExpression();
  if (stopFlag_) return;
  Byte* record = FindLine(static_cast<std::uint16_t>(number));
  if (record == nullptr) {
    ReportError(Error::LineNotFound, static_cast<std::uint16_t>(number));
    return;
  }
  if (!PushGosubFrame(execPointer_)) return;
  execPointer_ = record;
  directMode_ = false;
  EnterLine();
}

// Continues at a position remembered in a frame. A position in the token line
// buffer belongs to a direct line: execution goes back to direct mode there, and
// when that line has since been replaced, to the end of the present direct line,
// so that stale bytes are never executed.
void StatementRoutines::ResumeAt(Position position, std::uint32_t generation) {
  if (InTokenLine(position)) {
    directMode_ = true;
    if (generation != directGeneration_) position = SkipLine(tokenLine_.data());
  }
  execPointer_ = position;
}

void StatementRoutines::DoReturn() {
  if (const ControlFrame* frame = PopGosubFrame()) ResumeAt(frame->resumeAt, frame->resumeGeneration);
}

void StatementRoutines::DoFor() {
  std::int16_t* variable = nullptr;
  int arrayIndex = 0;
  const Byte b = NextTokenByte();
  if (b == '@') {
    const Byte* element = ArrayReference();
    if (element == nullptr) return;
    arrayIndex = static_cast<int>(element - (program_.Data() + program_.Size())) / 2;
  } else if (b >= 'A' && b <= 'Z') {
    variable = &globals_[b - 'A'];
  } else if (b >= 'a' && b <= 'z') {
    variable = &control_.Locals().value[b - 'a'];
  } else {
    ReportError(Error::Syntax);
    return;
  }
  if (NextTokenByte() != '=') {
    ReportError(Error::Syntax);
    return;
  }
  const int start = EvalExpression();
  if (stopFlag_) return;
  if (NextTokenByte() != kTo) {
    ReportError(Error::Syntax);
    return;
  }
  const int limit = EvalExpression();
  if (stopFlag_) return;
  int step = 1;
  if (NextTokenByte() == kStep) {
    step = EvalExpression();
    if (stopFlag_) return;
  } else {
    PutBack();
  }
  void* const storage = variable != nullptr ? static_cast<void*>(variable) : ArrayElement(arrayIndex);
  EnterForLoop(storage, variable, arrayIndex, start, limit, step, execPointer_, Landing{});
}

void StatementRoutines::DoNext() {
  if (const ControlFrame* frame = StepForLoop()) ResumeAt(frame->resumeAt, frame->resumeGeneration);
}

void StatementRoutines::DoIf() {
  const int value = EvalExpression();
  if (stopFlag_) return;
  if (NextTokenByte() != kThen) {
    ReportError(Error::Syntax);
    return;
  }
  if (value == 0) {
    execPointer_ = SkipLine(execPointer_);
    return;
  }
  while (*execPointer_ == ' ' || *execPointer_ == '\t' || *execPointer_ == kTokPad) ++execPointer_;
  if (*execPointer_ == kTokDecimal) DoGoto();
}

void StatementRoutines::DoCont() {
  // A position left in the token line buffer belongs to a direct line that has
  // been replaced by the line holding this cont.
  if (continuePointer_ == nullptr || InTokenLine(continuePointer_)) {
    ReportError(Error::CantContinue);
    return;
  }
  execPointer_ = continuePointer_;
  directMode_ = false;
}

void StatementRoutines::DoRun() {
  const Byte b = NextTokenByte();
  if (b == ':' || b == kTokEol || b == '\'') {
    runStartLine_ = 0;
    Stop(RunRequest::Run);
  } else if (b == kTokString) {
    CopyUnits(sourceLine_);
    Stop(RunRequest::RunFile);
  } else {
    PutBack();
    const int number = EvalExpression();
    if (stopFlag_) return;
    runStartLine_ = static_cast<std::uint16_t>(number);
    Stop(RunRequest::Run);
  }
}

void StatementRoutines::DoLoadOrMerge(RunRequest request) {
  if (NextTokenByte() != kTokString) {
    ReportError(Error::Syntax);
    return;
  }
  CopyUnits(sourceLine_);
  Stop(request);
}

} // namespace vz
