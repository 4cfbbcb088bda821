// Running compiled steps, threaded through a table of labels (the one place that
// uses the compiler's labels as values). One dispatch per operation: the operand's kind is part of
// the operation, the expression's top value lives in a register, and each
// statement's last operation moves straight to the step its landing names. The
// break request is looked at wherever the statement loop looks at it: before
// every statement, and at the end of a line before the next is entered.
#include <iterator>

#include "interp/frame_routines.h"
#include "interp/interpreter.h"

namespace vz {
namespace {

using Kind = CodeLanding::Kind;
// The step loop tells the landings that enter a line, a statement of the same
// line, and the slow and unresolved ones apart by comparisons.
static_assert(Kind::kEnter < Kind::kStatement && Kind::kNextLine < Kind::kStatement && Kind::kStatement < Kind::kSlow &&
              Kind::kSlow < Kind::kUnresolved);

} // namespace

void Interpreter::EnterLanding(const Landing& landing) {
  if (landing.line != 0) currentLine_ = landing.line;
  execPointer_ = program_.Data() + landing.target;
}

// The statement loop takes a break request where it would look at it on the way
// to `landing`: at the statement start, after entering a line a jump enters, and
// at the end byte of a line that ends (before the next line is entered). The
// request is looked at once on each way: the loop's second look, after entering
// the next line, comes at once after its first and cannot see a request the first
// did not.
void Interpreter::HandOverForBreak(const Landing& landing, const StepOp* code) {
  switch (landing.kind) {
  case Kind::kEnter: currentLine_ = landing.line; [[fallthrough]];
  case Kind::kStatement: execPointer_ = program_.Data() + StatementCache::StepAt(code, landing.target)->where; break;
  case Kind::kNextLine: execPointer_ = FindLine(landing.line) - 1; break;
  case Kind::kSlow:
  case Kind::kUnresolved: EnterLanding(landing); break;
  }
}

bool Interpreter::LandingForResume(const ControlFrame* frame, std::uint16_t where, Landing& landing) {
  const std::uintptr_t offset = ProgramOffset(frame->resumeAt);
  if (offset < program_.Size()) {
    landing = LandingFrom(offset);
    return true;
  }
  continuePointer_ = program_.Data() + where;
  ResumeAt(frame->resumeAt, frame->resumeGeneration);
  return false;
}

bool Interpreter::RunSteps() {
  Byte* const program = program_.Data();
  std::int16_t* const globals = globals_.data();
  std::int16_t* locals = control_.Locals().value.data();
  // The array stands behind the program, which no statement run here changes.
  Byte* const arrayBase = program + program_.Size();
  const unsigned arrayCount = static_cast<unsigned>(kProgramAreaSize - program_.Size()) / 2;
  const StepOp* code = nullptr;
  const StepOp* ip = nullptr;
  {
    const std::uint32_t first = StatementStep(static_cast<std::size_t>(execPointer_ - program));
    code = statementCache_.Code();
    ip = code + first;
  }
  // The values under the top one (a statement never leaves one behind).
  std::array<int, ExpressionCache::kMaxStack + 4> stack;
  int* sp = stack.data();
  int t = 0;

  // The continue position is only looked at by cont and by statement routines; it
  // is set where a step hands over to those (a routine, a stop, a return to direct
  // mode), not at every step. Where the statement loop goes on, it sets it.
  // An array element's address, or null after reporting an index out of bounds.
  auto element = [arrayBase, arrayCount, this](int index) -> Byte* {
    if (static_cast<unsigned>(index) >= arrayCount) [[unlikely]] {
      ReportError(Error::ArraySubscript);
      return nullptr;
    }
    return arrayBase + 2 * index;
  };

// The continue position is only looked at by cont and by statement routines; it
// is set where a step hands over to those (a routine, a stop, a return to direct
// mode), not at every step. Where the statement loop goes on, it sets it.
#define VZ_STOP                             \
  {                                         \
    continuePointer_ = program + ip->where; \
    return true;                            \
  }
// Moves to a landing; the statement loop takes over for a break request or a slow
// landing (which it enters alike whether a request waits). (A plain block: its
// continue is the step loop's.)
#define VZ_BREAK_CHECK(landing)                                          \
  if (breakRequest_.load(std::memory_order_relaxed) != 0) [[unlikely]] { \
    HandOverForBreak(landing, code);                                     \
    return false;                                                        \
  }
#define VZ_GO(landingValue)                             \
  {                                                     \
    const Landing landing_ = (landingValue);            \
    VZ_BREAK_CHECK(landing_)                            \
    if (landing_.kind != Kind::kStatement) {            \
      if (landing_.kind > Kind::kStatement) {           \
        EnterLanding(landing_);                         \
        return false;                                   \
      }                                                 \
      currentLine_ = landing_.line;                     \
    }                                                   \
    ip = StatementCache::StepAt(code, landing_.target); \
    VZ_DISPATCH                                         \
  }
// Moves to a frame's landing, which is unresolved until its first use when a
// routine pushed the frame: then `resolve` finds it and moves there itself.
#define VZ_GO_FRAME(landingValue, resolve)                                  \
  {                                                                         \
    const Landing resume_ = (landingValue);                                 \
    if (resume_.kind < Kind::kStatement) {                                  \
      VZ_BREAK_CHECK(resume_)                                               \
      currentLine_ = resume_.line;                                          \
    } else if (resume_.kind == Kind::kStatement) {                          \
      VZ_BREAK_CHECK(resume_)                                               \
    } else {                                                                \
      if (resume_.kind == Kind::kUnresolved) resolve EnterLanding(resume_); \
      return false;                                                         \
    }                                                                       \
    ip = StatementCache::StepAt(code, resume_.target);                      \
    VZ_DISPATCH                                                             \
  }
#define VZ_DISPATCH goto* kLabels[static_cast<std::uint8_t>(ip->code)];
#define VZ_ON   \
  {             \
    ++ip;       \
    VZ_DISPATCH \
  }
// An if's true path: on at the next operation, which starts the statement after
// then (a break request is looked at first) or is the jump of then with a number.
#define VZ_TRUE_PATH                                                                                             \
  {                                                                                                              \
    if ((ip->go.flags & StatementCache::kTrueIsStatement) && breakRequest_.load(std::memory_order_relaxed) != 0) \
        [[unlikely]] {                                                                                           \
      execPointer_ = program + ip[1].where;                                                                      \
      return false;                                                                                              \
    }                                                                                                            \
    ++ip;                                                                                                        \
    VZ_DISPATCH                                                                                                  \
  }
#define VZ_DIVISOR_CHECK(name, divisor)                                \
  if (InfixOp::name == InfixOp::kDiv && (divisor) == 0) [[unlikely]] { \
    ReportError(Error::DivideByZero);                                  \
    VZ_STOP                                                            \
  }

  // One label per operation, in the order of StepCode.
  static constexpr const void* kLabels[] = {
#define VZ_STEP_EACH(name) &&step_##name,
      VZ_STEP_CODES_EACH
#undef VZ_STEP_EACH
  };
  static_assert(std::size(kLabels) == kStepCodeCount);
  VZ_DISPATCH {
  step_kLoadConst:
    t = ip->k;
    VZ_ON
  step_kLoadGlobal:
    t = globals[ip->var];
    VZ_ON
  step_kLoadLocal:
    t = locals[ip->var];
    VZ_ON
  step_kPushConst:
    *sp++ = t;
    t = ip->k;
    VZ_ON
  step_kPushGlobal:
    *sp++ = t;
    t = globals[ip->var];
    VZ_ON
  step_kPushLocal:
    *sp++ = t;
    t = locals[ip->var];
    VZ_ON
// The element of index `index` into t, pushing t first when `push` says so.
#define VZ_LOAD_ELEMENT(index, push) \
  {                                  \
    const Byte* e = element(index);  \
    if (e == nullptr) VZ_STOP        \
    if (push) *sp++ = t;             \
    t = LoadValue(e);                \
    VZ_ON                            \
  }
  step_kLoadArrayGlobal:
    VZ_LOAD_ELEMENT(globals[ip->var], false)
  step_kLoadArrayLocal:
    VZ_LOAD_ELEMENT(locals[ip->var], false)
  step_kPushArrayGlobal:
    VZ_LOAD_ELEMENT(globals[ip->var], true)
  step_kPushArrayLocal:
    VZ_LOAD_ELEMENT(locals[ip->var], true)
#undef VZ_LOAD_ELEMENT
  step_kArray : {
    const Byte* e = element(t);
    if (e == nullptr) VZ_STOP
    t = LoadValue(e);
    VZ_ON
  }
  step_kNeg:
    t = Cut(-t);
    VZ_ON
  step_kNot:
    t = Cut(~t);
    VZ_ON
  step_kAbs:
    t = Cut(t < 0 ? -t : t);
    VZ_ON
#define VZ_RUN_INFIX(name, first, second, level)                                              \
  step_##name##Stack : {                                                                      \
    const int r = t;                                                                          \
    t = *--sp;                                                                                \
    VZ_DIVISOR_CHECK(name, r)                                                                 \
    t = ApplyInfix(InfixOp::name, t, r);                                                      \
    VZ_ON                                                                                     \
  }                                                                                           \
  step_##name##Const : VZ_DIVISOR_CHECK(name, ip->k) t = ApplyInfix(InfixOp::name, t, ip->k); \
  VZ_ON                                                                                       \
  step_##name##Global : {                                                                     \
    const int r = globals[ip->var];                                                           \
    VZ_DIVISOR_CHECK(name, r)                                                                 \
    t = ApplyInfix(InfixOp::name, t, r);                                                      \
    VZ_ON                                                                                     \
  }                                                                                           \
  step_##name##Local : {                                                                      \
    const int r = locals[ip->var];                                                            \
    VZ_DIVISOR_CHECK(name, r)                                                                 \
    t = ApplyInfix(InfixOp::name, t, r);                                                      \
    VZ_ON                                                                                     \
  }                                                                                           \
  /* The fused forms: their constant divisor is never 0. */                                   \
  step_##name##GlobalConst : t = ApplyInfix(InfixOp::name, globals[ip->var], ip->k);          \
  VZ_ON                                                                                       \
  step_##name##LocalConst : t = ApplyInfix(InfixOp::name, locals[ip->var], ip->k);            \
  VZ_ON                                                                                       \
  step_##name##PushGlobalConst : * sp++ = t;                                                  \
  t = ApplyInfix(InfixOp::name, globals[ip->var], ip->k);                                     \
  VZ_ON                                                                                       \
  step_##name##PushLocalConst : * sp++ = t;                                                   \
  t = ApplyInfix(InfixOp::name, locals[ip->var], ip->k);                                      \
  VZ_ON
    VZ_INFIX_OPERATORS(VZ_RUN_INFIX)
#undef VZ_RUN_INFIX

#define VZ_RUN_COMBINED(outer, inner)                                                           \
  step_##outer##inner##GlobalConst                                                              \
      : t = ApplyInfix(InfixOp::outer, t, ApplyInfix(InfixOp::inner, globals[ip->var], ip->k)); \
  VZ_ON                                                                                         \
  step_##outer##inner##LocalConst                                                               \
      : t = ApplyInfix(InfixOp::outer, t, ApplyInfix(InfixOp::inner, locals[ip->var], ip->k));  \
  VZ_ON
    VZ_COMBINED_OPERATIONS(VZ_RUN_COMBINED)
#undef VZ_RUN_COMBINED

  step_kStoreGlobal:
    globals[ip->var] = static_cast<std::int16_t>(t);
    VZ_GO(ip->go)
  step_kStoreLocal:
    locals[ip->var] = static_cast<std::int16_t>(t);
    VZ_GO(ip->go)
  step_kSetGlobal:
    globals[ip->var] = ip->k;
    VZ_GO(ip->go)
  step_kSetLocal:
    locals[ip->var] = ip->k;
    VZ_GO(ip->go)
  step_kIncGlobal:
    globals[ip->var] = static_cast<std::int16_t>(globals[ip->var] + ip->k);
    VZ_GO(ip->go)
  step_kIncLocal:
    locals[ip->var] = static_cast<std::int16_t>(locals[ip->var] + ip->k);
    VZ_GO(ip->go)
  step_kArrayRef:
    if (element(t) == nullptr) VZ_STOP
    *sp++ = t;
    VZ_ON
#define VZ_ARRAY_REF(index)            \
  {                                    \
    const int i = (index);             \
    if (element(i) == nullptr) VZ_STOP \
    *sp++ = i;                         \
    VZ_ON                              \
  }
  step_kArrayRefGlobal:
    VZ_ARRAY_REF(globals[ip->var])
  step_kArrayRefLocal:
    VZ_ARRAY_REF(locals[ip->var])
#undef VZ_ARRAY_REF
  step_kStoreArray : {
    const int index = *--sp;
    StoreValue(arrayBase + 2 * index, t);
    VZ_GO(ip->go)
  }
#define VZ_SET_ELEMENT(index) \
  {                           \
    Byte* e = element(index); \
    if (e == nullptr) VZ_STOP \
    StoreValue(e, ip->k);     \
    VZ_GO(ip->go)             \
  }
  step_kSetArrayGlobal:
    VZ_SET_ELEMENT(globals[ip->var])
  step_kSetArrayLocal:
    VZ_SET_ELEMENT(locals[ip->var])
#undef VZ_SET_ELEMENT
  step_kIf:
    if (t == 0) VZ_GO(ip->go)
    VZ_TRUE_PATH
#define VZ_RUN_IF(name)                                                                                           \
  step_kIf##name##Const : if (ApplyInfix(InfixOp::name, t, ip->k) == 0) VZ_GO(ip->go)                             \
                              VZ_TRUE_PATH step_kIf##name##GlobalConst                                            \
      : if (ApplyInfix(InfixOp::name, globals[ip->var], ip->k) == 0) VZ_GO(ip->go)                                \
            VZ_TRUE_PATH step_kIf##name##LocalConst : if (ApplyInfix(InfixOp::name, locals[ip->var], ip->k) == 0) \
                                                          VZ_GO(ip->go) VZ_TRUE_PATH
    VZ_RELATIONAL_OPERATORS(VZ_RUN_IF)
#undef VZ_RUN_IF

  step_kGoto:
    VZ_GO(ip->go)
  step_kGosub : {
    ControlFrame* frame =
        control_.Push(kFrameGosub, program + static_cast<std::uint16_t>(ip->k), directGeneration_, ip[1].go);
    if (frame == nullptr) {
      ReportError(Error::StackOverflow);
      VZ_STOP
    }
    locals = frame->locals.value.data();
    VZ_GO(ip->go)
  }
  step_kReturn : {
    const ControlFrame* frame = PopGosubFrame();
    if (frame == nullptr) VZ_STOP
    locals = control_.Locals().value.data();
    VZ_GO_FRAME(frame->compiledResume, {
      Landing landing;
      const std::ptrdiff_t index = ip - code;
      if (!LandingForResume(frame, ip->where, landing)) return false;
      code = statementCache_.Code();
      ip = code + index;
      VZ_GO(landing)
    })
  }
  step_kForGlobal:
  step_kForLocal : {
    const int step = t;
    const int limit = *--sp;
    const int start = *--sp;
    if (control_.Depth() + 1 >= kControlSlots) {
      ReportError(Error::StackOverflow); // the variable is not assigned
      VZ_STOP
    }
    std::int16_t* const variable = (ip->code == StepCode::kForGlobal ? globals : locals) + ip->var;
    *variable = static_cast<std::int16_t>(start);
    ControlFrame& frame =
        *control_.Push(kFrameFor, program + static_cast<std::uint16_t>(ip->k), directGeneration_, ip->go);
    frame.loopVariable = variable;
    frame.arrayIndex = 0;
    frame.SetBounds(limit, step);
    VZ_GO(ip->go)
  }
  step_kNext : {
    ControlFrame* const frame = &control_.InnermostForOrNone();
    void* variable = frame->loopVariable;
    if (variable == nullptr) [[unlikely]] {
      if (control_.IsNoFor(*frame)) {
        ReportError(Error::NextWithoutFor);
        VZ_STOP
      }
      variable = element(frame->arrayIndex); // the element where the array stands now
      if (variable == nullptr) VZ_STOP
    }
    const int value = LoadValue(variable);
    if (value == frame->limit) {
      control_.PopFor();
      VZ_GO(ip->go)
    }
    const int stepped = static_cast<std::int16_t>(value + frame->step);
    StoreValue(variable, stepped);
    if ((stepped ^ frame->flip) > frame->flippedLimit) {
      control_.PopFor();
      VZ_GO(ip->go)
    }
    VZ_GO_FRAME(frame->compiledResume, {
      Landing landing;
      const std::ptrdiff_t index = ip - code;
      if (!LandingForResume(frame, ip->where, landing)) return false;
      code = statementCache_.Code();
      ip = code + index;
      frame->compiledResume = landing;
      VZ_GO(landing)
    })
  }
  step_kPset : {
    const int x = *--sp;
    plane_.SetPixel(x, t);
    VZ_GO(ip->go)
  }
  step_kPsetGlobalGlobal:
    plane_.SetPixel(globals[ip->var], globals[ip->k]);
    VZ_GO(ip->go)
  step_kPsetGlobalLocal:
    plane_.SetPixel(globals[ip->var], locals[ip->k]);
    VZ_GO(ip->go)
  step_kPsetLocalGlobal:
    plane_.SetPixel(locals[ip->var], globals[ip->k]);
    VZ_GO(ip->go)
  step_kPsetLocalLocal:
    plane_.SetPixel(locals[ip->var], locals[ip->k]);
    VZ_GO(ip->go)
  step_kContinue:
    VZ_GO(ip->go)
  step_kCall : {
    const std::uint16_t at = ip->where;
    continuePointer_ = program + at;
    execPointer_ = program + at + 1;
    ExecuteStatement(program[at]);
    if (stopFlag_) return true;
    // Back to direct mode (a return into a direct line), or tron: the loop goes on.
    if (directMode_ || traceFlag_) return false;
    const std::uintptr_t end = ProgramOffset(execPointer_);
    if (end >= program_.Size()) return false;
    locals = control_.Locals().value.data();
    if (static_cast<std::uint16_t>(ip->k) != end) {
      // Ended somewhere new: its landing found once for each place it ends at.
      const auto index = static_cast<std::uint32_t>(ip - code);
      const Landing landing = LandingFrom(end);
      code = statementCache_.Code();
      ip = code + index;
      StepOp& self = statementCache_.OpAt(index);
      self.k = static_cast<std::int16_t>(static_cast<std::uint16_t>(end));
      self.go = landing;
    }
    VZ_GO(ip->go)
  }
  }
#undef VZ_GO
#undef VZ_GO_FRAME
#undef VZ_BREAK_CHECK
#undef VZ_ON
#undef VZ_DISPATCH
#undef VZ_TRUE_PATH
#undef VZ_DIVISOR_CHECK
#undef VZ_STOP
}

} // namespace vz
