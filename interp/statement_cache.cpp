// Compiling statements of the stored program into steps, and running them. Each
// step kind mirrors one statement routine; where the routine would read bytes
// that the step has already read at compile time, the step goes straight to what
// that reading found (a variable, a compiled expression, a target record).
#include "interp/eval_compiled.h"
#include "interp/frame_routines.h"
#include "interp/interpreter.h"

namespace vz {
namespace {

using Landing = StatementCache::Landing;
using StepKind = StatementCache::StepKind;

// Past the blanks, tabs and pads that the token reader passes over.
std::size_t SkipBlanks(const std::uint8_t* program, std::size_t at) {
  while (kSkippedByte[program[at]]) ++at;
  return at;
}

} // namespace

// Entering a record (goto, gosub, the end of the line before it): its first
// statement start, or a slow landing when the line holds nothing but separators.
Landing Interpreter::EntryLanding(std::size_t record) const {
  const Byte* const program = program_.Data();
  std::size_t at = record + 4;
  while (kSeparator[program[at]]) ++at;
  const auto recordOffset = static_cast<std::uint16_t>(record);
  const std::uint16_t line = ReadU16(program + record);
  if (program[at] == kTokEol) return {recordOffset, line, static_cast<std::uint16_t>(record + 4), Landing::Kind::kSlow};
  return {recordOffset, line, static_cast<std::uint16_t>(at), Landing::Kind::kEnter};
}

// Where the statement loop goes on from `offset`: past separators, and past the end
// of the line into the next record. The end mark is left to the loop, which stops.
const Landing& Interpreter::FindLanding(std::size_t offset) {
  const Byte* const program = program_.Data();
  std::size_t at = offset;
  while (kSeparator[program[at]]) ++at;
  Landing landing{StatementCache::kNoRecord, 0, static_cast<std::uint16_t>(at), Landing::Kind::kStatement};
  if (program[at] == kTokEol) {
    // The end of the program, or a next line of nothing but separators, is left
    // to the statement loop from the end byte on.
    landing = {StatementCache::kNoRecord, 0, static_cast<std::uint16_t>(at), Landing::Kind::kSlow};
    if (ReadU16(program + at + 1) != 0) {
      const Landing entry = EntryLanding(at + 1);
      if (entry.kind == Landing::Kind::kEnter)
        landing = {entry.record, entry.line, entry.position, Landing::Kind::kNextLine};
    }
  }
  statementCache_.SetLanding(offset, landing);
  return statementCache_.LandingAt(offset);
}

// A goto target whose expression, starting at `at`, is a constant line that
// exists: that expression, with `jump` set to the landing that enters the line.
// Null for any other target, which is left to the routine (it reports a missing line).
const ExpressionCache::Entry* Interpreter::ConstantTarget(std::size_t at, Landing& jump) {
  const ExpressionCache::Entry* entry = CompiledExpressionAt(at);
  if (entry == nullptr || entry->shape != ExpressionCache::Shape::kConst) return nullptr;
  const Byte* record = FindLine(static_cast<std::uint16_t>(entry->constant));
  if (record == nullptr) return nullptr;
  jump = EntryLanding(static_cast<std::size_t>(record - program_.Data()));
  return entry;
}

// variable=value, global (A..Z) or local (a..z).
bool Interpreter::CompileAssignment(std::size_t offset, Step& step) {
  const Byte* const program = program_.Data();
  const Byte b = program[offset];
  const std::size_t equals = SkipBlanks(program, offset + 1);
  const ExpressionCache::Entry* value = program[equals] == '=' ? CompiledExpressionAt(equals + 1) : nullptr;
  if (value == nullptr) return false;
  step.kind = b <= 'Z' ? StepKind::kAssignGlobal : StepKind::kAssignLocal;
  step.variable = static_cast<std::uint8_t>(b <= 'Z' ? b - 'A' : b - 'a');
  step.first = value;
  step.next = LandingAfter(equals + 1 + value->length);
  return true;
}

// @(index)=value, with ( or [ and ) or ].
bool Interpreter::CompileArrayAssignment(std::size_t offset, Step& step) {
  const Byte* const program = program_.Data();
  const std::size_t open = SkipBlanks(program, offset + 1);
  const ExpressionCache::Entry* index =
      program[open] == '(' || program[open] == '[' ? CompiledExpressionAt(open + 1) : nullptr;
  if (index == nullptr) return false;
  const std::size_t close = SkipBlanks(program, open + 1 + index->length);
  const std::size_t equals = SkipBlanks(program, close + 1);
  const ExpressionCache::Entry* value = (program[close] == ')' || program[close] == ']') && program[equals] == '='
                                            ? CompiledExpressionAt(equals + 1)
                                            : nullptr;
  if (value == nullptr) return false;
  step.kind = StepKind::kAssignArray;
  step.first = index;
  step.second = value;
  step.next = LandingAfter(equals + 1 + value->length);
  return true;
}

// if condition then ...: a false condition goes on at the end of the line; a true
// one at the statement after then, or at the line of a then followed by a number.
bool Interpreter::CompileIf(std::size_t offset, Step& step) {
  const Byte* const program = program_.Data();
  const ExpressionCache::Entry* condition = CompiledExpressionAt(offset + 1);
  if (condition == nullptr) return false;
  const std::size_t then = SkipBlanks(program, offset + 1 + condition->length);
  if (program[then] != kThen) return false;
  const std::size_t afterThen = SkipBlanks(program, then + 1);
  const Byte* end = SkipToEndOfLine(program + then + 1, program + kProgramAreaSize);
  Landing jump{};
  if (program[afterThen] == kTokDecimal) {
    if (ConstantTarget(afterThen, jump) == nullptr) return false;
  } else {
    jump = LandingAfter(afterThen);
  }
  step.kind = StepKind::kIf;
  step.first = condition;
  step.next = LandingAfter(static_cast<std::size_t>(end - program));
  step.jump = jump;
  return true;
}

// goto or gosub to a constant line that exists.
bool Interpreter::CompileJump(std::size_t offset, Step& step) {
  const ExpressionCache::Entry* target = ConstantTarget(offset + 1, step.jump);
  if (target == nullptr) return false;
  step.kind = program_.Data()[offset] == kGoto ? StepKind::kGoto : StepKind::kGosub;
  step.end = static_cast<std::uint16_t>(offset + 1 + target->length);
  return true;
}

// pset x,y.
bool Interpreter::CompilePset(std::size_t offset, Step& step) {
  const Byte* const program = program_.Data();
  const ExpressionCache::Entry* x = CompiledExpressionAt(offset + 1);
  if (x == nullptr) return false;
  const std::size_t comma = SkipBlanks(program, offset + 1 + x->length);
  const ExpressionCache::Entry* y = program[comma] == ',' ? CompiledExpressionAt(comma + 1) : nullptr;
  if (y == nullptr) return false;
  step.kind = StepKind::kPset;
  step.first = x;
  step.second = y;
  step.next = LandingAfter(comma + 1 + y->length);
  return true;
}

const StatementCache::Step& Interpreter::CompileStep(std::size_t offset) {
  const Byte* const program = program_.Data();
  const Byte b = program[offset];
  Step step{};
  bool specialised = true;
  if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
    specialised = CompileAssignment(offset, step);
  } else if (b == '@') {
    specialised = CompileArrayAssignment(offset, step);
  } else if (b == kIf) {
    specialised = CompileIf(offset, step);
  } else if (b == kGoto || b == kGosub) {
    specialised = CompileJump(offset, step);
  } else if (b == kPset) {
    specialised = CompilePset(offset, step);
  } else if (b == kReturn) {
    step.kind = StepKind::kReturn;
  } else if (b == kNext) {
    step.kind = StepKind::kNext;
    step.next = LandingAfter(offset + 1);
  } else if (b == kRem || b == '\'') {
    step.kind = StepKind::kSkip;
    step.next = LandingAfter(
        static_cast<std::size_t>(SkipToEndOfLine(program + offset + 1, program + kProgramAreaSize) - program));
  } else {
    specialised = false;
  }
  // Every other statement, and one whose compiler declined, runs by its own routine.
  if (!specialised) {
    step = Step{};
    step.kind = StepKind::kCall;
  }
  statementCache_.SetStep(offset, step);
  return statementCache_.StepAt(offset);
}

// Where a frame resumes: the landing of its program position, or, for a position in
// a direct line, back to direct mode there (false: the statement loop goes on).
bool Interpreter::LandingForResume(const ControlFrame* frame, std::size_t at, Landing& landing) {
  const std::uintptr_t offset = ProgramOffset(frame->resumeAt);
  if (offset < program_.Size()) {
    landing = LandingAfter(offset);
    return true;
  }
  continuePointer_ = program_.Data() + at;
  ResumeAt(frame->resumeAt, frame->resumeGeneration);
  return false;
}

// Kept inline in the step loop: it runs after every step.
[[gnu::always_inline]] inline bool Interpreter::Land(const Landing& landing, std::size_t& at) {
  Byte* const program = program_.Data();
  if (landing.kind == Landing::Kind::kEnter || landing.kind == Landing::Kind::kNextLine) {
    // A break request is taken in the line that ends, before the next is entered.
    if (landing.kind == Landing::Kind::kNextLine && breakRequest_.load(std::memory_order_relaxed) != 0) [[unlikely]] {
      execPointer_ = program + landing.record - 1;
      return false;
    }
    currentLine_ = landing.line;
    lineRecord_ = program + landing.record;
  } else if (landing.kind != Landing::Kind::kStatement) {
    if (landing.record != StatementCache::kNoRecord) {
      currentLine_ = landing.line;
      lineRecord_ = program + landing.record;
    }
    execPointer_ = program + landing.position;
    return false;
  }
  at = landing.position;
  if (breakRequest_.load(std::memory_order_relaxed) != 0) [[unlikely]] {
    execPointer_ = program + at; // the statement loop takes the break here
    return false;
  }
  return true;
}

bool Interpreter::RunSteps() {
  Byte* const program = program_.Data();
  const Step* const steps = statementCache_.Steps();
  std::size_t at = static_cast<std::size_t>(execPointer_ - program);
  // The continue position is only looked at by cont and by statement routines; it
  // is set where a step hands over to those (a routine, a stop, a return to direct
  // mode), not at every step. Where the statement loop goes on, it sets it.
  auto stopHere = [&] {
    continuePointer_ = program + at;
    return true;
  };
  for (;;) {
    const Step* step = &steps[at];
    Landing landing{};
    switch (step->kind) {
    case StepKind::kUnknown: CompileStep(at); continue;
    case StepKind::kCall: {
      continuePointer_ = program + at;
      execPointer_ = program + at + 1;
      ExecuteStatement(program[at]);
      if (stopFlag_) return true;
      // Back to direct mode (a return into a direct line), or tron: the loop goes on.
      if (directMode_ || traceFlag_) return false;
      const std::uintptr_t end = ProgramOffset(execPointer_);
      if (end >= program_.Size()) return false;
      landing = LandingAfter(end);
      break;
    }
    case StepKind::kSkip: landing = step->next; break;
    case StepKind::kAssignGlobal: {
      int value;
      if (!EvalCompiled(*step->first, value)) return stopHere();
      globals_[step->variable] = static_cast<std::int16_t>(value);
      landing = step->next;
      break;
    }
    case StepKind::kAssignLocal: {
      int value;
      if (!EvalCompiled(*step->first, value)) return stopHere();
      control_.Locals().value[step->variable] = static_cast<std::int16_t>(value);
      landing = step->next;
      break;
    }
    case StepKind::kAssignArray: {
      int index;
      if (!EvalCompiled(*step->first, index)) return stopHere();
      Byte* element = ArrayElement(index);
      if (element == nullptr) return stopHere();
      int value;
      if (!EvalCompiled(*step->second, value)) return stopHere();
      StoreValue(element, value);
      landing = step->next;
      break;
    }
    case StepKind::kIf: {
      int value;
      if (!EvalCompiled(*step->first, value)) return stopHere();
      landing = value != 0 ? step->jump : step->next;
      break;
    }
    case StepKind::kPset: {
      int x, y;
      if (!EvalCompiled(*step->first, x) || !EvalCompiled(*step->second, y)) return stopHere();
      plane_.SetPixel(x, y);
      landing = step->next;
      break;
    }
    case StepKind::kGoto: landing = step->jump; break;
    case StepKind::kGosub:
      if (!PushGosubFrame(program + step->end)) return stopHere();
      landing = step->jump;
      break;
    case StepKind::kReturn: {
      const ControlFrame* frame = PopGosubFrame();
      if (frame == nullptr) return stopHere();
      if (!LandingForResume(frame, at, landing)) return false;
      break;
    }
    case StepKind::kNext: {
      const ControlFrame* frame = StepForLoop();
      if (stopFlag_) return stopHere();
      if (frame == nullptr) {
        landing = step->next; // the loop is done
      } else if (!LandingForResume(frame, at, landing)) {
        return false;
      }
      break;
    }
    }
    if (!Land(landing, at)) return false;
  }
}

} // namespace vz
