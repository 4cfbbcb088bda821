// Running compiled steps, threaded through a table of labels (the one place that
// uses the compiler's labels as values). One dispatch per operation: the operand's kind is part of
// the operation, the expression's top value lives in a register, and each
// statement's last operation moves straight to the step its landing names. The
// break request is looked at wherever the statement loop looks at it: before
// every statement, and at the end of a line before the next is entered.
#include <cstring>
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

// A loop of one statement, @(variable)=k, and its next, going round: what one
// round reads, held where the loop keeps it.
struct ElementLoop {
  const AttentionWord& attention;
  std::int16_t* variable; // the loop's variable
  const std::int16_t* index;
  std::uint8_t* arrayBase;
  std::size_t arrayCount;
  std::int16_t value;
  std::int32_t step, flip, flippedLimit; // as in the loop's frame
};
enum class ElementRoundsEnd {
  kEndTest,          // the next's end test failed (its variable stepped)
  kBreakAtStatement, // a break request seen before the element statement
  kBreakAtNext,      // ... before the next (the element set)
  kOutOfBounds,      // the element's index outside the array
};

// Rounds of the loop, each a next (the variable stepped, the end test) and then
// the element statement, both preceded by a look at the break request. Kept out
// of the step loop so that all it holds stays in registers, the variable's value
// too: it is stored each round but not read back, as no element is a variable.
// The index is the variable's value (kIndexIsVariable) or fixed for the rounds.
template <bool kPositiveStep, bool kIndexIsVariable>
ElementRoundsEnd RunElementRounds(const ElementLoop& r) {
  const AttentionWord* const attention = &r.attention;
  std::int16_t* const variable = r.variable;
  std::uint8_t* const arrayBase = r.arrayBase;
  const std::size_t arrayCount = r.arrayCount;
  const std::int16_t value = r.value;
  const std::int32_t step = r.step, flip = r.flip, flippedLimit = r.flippedLimit;
  const std::size_t fixedIndex = static_cast<unsigned>(*r.index); // a negative index is as large as any
  std::int16_t current = *variable;
  for (;;) {
    const int wide = current + step;
    current = static_cast<std::int16_t>(wide);
    *variable = current;
    if ((kPositiveStep ? wide : wide ^ flip) > flippedLimit) [[unlikely]]
      return ElementRoundsEnd::kEndTest;
    if (attention->load(std::memory_order_relaxed) != 0) [[unlikely]]
      return ElementRoundsEnd::kBreakAtStatement;
    const std::size_t i = kIndexIsVariable ? static_cast<unsigned>(current) : fixedIndex;
    if (i >= arrayCount) [[unlikely]]
      return ElementRoundsEnd::kOutOfBounds;
    const std::int16_t stored = value; // the element's two bytes as the program area holds them
    std::memcpy(arrayBase + 2 * i, &stored, sizeof stored);
    if (attention->load(std::memory_order_relaxed) != 0) [[unlikely]]
      return ElementRoundsEnd::kBreakAtNext;
  }
}

[[gnu::noinline]] ElementRoundsEnd ElementRounds(const ElementLoop& rounds) {
  const bool positive = rounds.flip == 0, indexIsVariable = rounds.index == rounds.variable;
  if (indexIsVariable) return positive ? RunElementRounds<true, true>(rounds) : RunElementRounds<false, true>(rounds);
  return positive ? RunElementRounds<true, false>(rounds) : RunElementRounds<false, false>(rounds);
}

} // namespace

void Interpreter::EnterLanding(const Landing& landing) {
  if (landing.line != 0) EnterLineNumber(landing.line);
  execPointer_ = program_.Data() + landing.target;
}

// The statement loop takes the attention word where it would look at it on the way
// to `landing`: at the statement start, after entering a line a jump enters, and
// at the end byte of a line that ends (before the next line is entered). The
// request is looked at once on each way: the loop's second look, after entering
// the next line, comes at once after its first and cannot see a request the first
// did not.
void Interpreter::HandOverForAttention(const Landing& landing, const StepOp* code) {
  switch (landing.kind) {
  case Kind::kEnter: EnterLineNumber(landing.line); [[fallthrough]];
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
  const std::size_t arrayCount = static_cast<std::size_t>(kProgramAreaSize - program_.Size()) / 2;
  // One label per operation, in the order of StepCode.
  static constexpr const void* kLabels[] = {
#define VZ_STEP_EACH(name) &&step_##name,
      VZ_STEP_CODES_EACH
#undef VZ_STEP_EACH
  };
  static_assert(std::size(kLabels) == kStepCodeCount);
  const StepOp* code = nullptr;
  const StepOp* ip = nullptr;
  // The code may have grown by compiling (on entry, and where a landing is found
  // while running): the new steps get their labels, and code and ip are found again.
#define VZ_CODE_GREW(index)          \
  {                                  \
    statementCache_.Thread(kLabels); \
    code = statementCache_.Code();   \
    ip = code + (index);             \
  }
  {
    const std::uint32_t first = StatementStep(static_cast<std::size_t>(execPointer_ - program));
    VZ_CODE_GREW(first)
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
    const std::size_t i = static_cast<unsigned>(index); // a negative index is as large as any
    if (i >= arrayCount) [[unlikely]] {
      ReportError(Error::ArraySubscript);
      return nullptr;
    }
    return arrayBase + 2 * i;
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
#define VZ_ATTENTION_CHECK(landing)                                   \
  if (attention_.load(std::memory_order_relaxed) != 0) [[unlikely]] { \
    HandOverForAttention(landing, code);                              \
    return false;                                                     \
  }
#define VZ_GO(landingValue)                             \
  {                                                     \
    const Landing landing_ = (landingValue);            \
    VZ_ATTENTION_CHECK(landing_)                        \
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
// Moves to a landing whose kind the operation knows: a statement of the same
// line, or the first statement of a line it enters.
// (The landing is named again on the break request's cold path rather than held
// by address, which keeps the usual path to its loads.)
#define VZ_GO_SAME(landingValue)                              \
  {                                                           \
    VZ_ATTENTION_CHECK(landingValue)                          \
    ip = StatementCache::StepAt(code, (landingValue).target); \
    VZ_DISPATCH                                               \
  }
#define VZ_GO_LINE(landingValue)                              \
  {                                                           \
    VZ_ATTENTION_CHECK(landingValue)                          \
    currentLine_ = (landingValue).line;                       \
    ip = StatementCache::StepAt(code, (landingValue).target); \
    VZ_DISPATCH                                               \
  }
// An if's false path, at the end of its line: the next line, or a slow landing.
#define VZ_GO_END_OF_LINE(landingValue)                \
  {                                                    \
    const Landing& end_ = (landingValue);              \
    if (end_.kind == Kind::kNextLine) VZ_GO_LINE(end_) \
    VZ_GO(end_)                                        \
  }
// Moves to a frame's landing, by its kind; the landing is unresolved until its
// first use when a routine pushed the frame, and found then (resume_other).
#define VZ_GO_FRAME(frameValue)                               \
  {                                                           \
    ControlFrame* const frame_ = (frameValue);                \
    const Landing& resume_ = frame_->compiledResume;          \
    if (resume_.kind > Kind::kStatement) {                    \
      resumeFrame = frame_;                                   \
      goto resume_other;                                      \
    }                                                         \
    if (resume_.kind == Kind::kStatement) VZ_GO_SAME(resume_) \
    VZ_GO_LINE(resume_)                                       \
  }
#define VZ_DISPATCH goto * ip->label;
#define VZ_ON   \
  {             \
    ++ip;       \
    VZ_DISPATCH \
  }
// An if's true path: on at the next operation, which starts the statement after
// then (a break request is looked at first) or is the jump of then with a number.
#define VZ_TRUE_PATH                                                                                          \
  {                                                                                                           \
    if ((ip->go.flags & StatementCache::kTrueIsStatement) && attention_.load(std::memory_order_relaxed) != 0) \
        [[unlikely]] {                                                                                        \
      execPointer_ = program + ip[1].where;                                                                   \
      return false;                                                                                           \
    }                                                                                                         \
    ++ip;                                                                                                     \
    VZ_DISPATCH                                                                                               \
  }
#define VZ_DIVISOR_CHECK(name, divisor)                                \
  if (InfixOp::name == InfixOp::kDiv && (divisor) == 0) [[unlikely]] { \
    ReportError(Error::DivideByZero);                                  \
    VZ_STOP                                                            \
  }

  ControlFrame* resumeFrame = nullptr; // the frame whose slow or unresolved landing resume_other takes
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

// The landed statements: each body once, run with the landing move its form knows.
#define VZ_BODY_kStoreGlobal(GO)                   \
  globals[ip->var] = static_cast<std::int16_t>(t); \
  GO(ip->go)
#define VZ_BODY_kStoreLocal(GO)                   \
  locals[ip->var] = static_cast<std::int16_t>(t); \
  GO(ip->go)
#define VZ_BODY_kSetGlobal(GO) \
  globals[ip->var] = ip->k;    \
  GO(ip->go)
#define VZ_BODY_kSetLocal(GO) \
  locals[ip->var] = ip->k;    \
  GO(ip->go)
#define VZ_BODY_kIncGlobal(GO)                                            \
  globals[ip->var] = static_cast<std::int16_t>(globals[ip->var] + ip->k); \
  GO(ip->go)
#define VZ_BODY_kIncLocal(GO)                                           \
  locals[ip->var] = static_cast<std::int16_t>(locals[ip->var] + ip->k); \
  GO(ip->go)
#define VZ_BODY_kStoreArray(GO)                        \
  {                                                    \
    const auto index = static_cast<unsigned>(*--sp);   \
    StoreValue(arrayBase + 2 * std::size_t{index}, t); \
    GO(ip->go)                                         \
  }
#define VZ_SET_ELEMENT(index, GO) \
  {                               \
    Byte* e = element(index);     \
    if (e == nullptr) VZ_STOP     \
    StoreValue(e, ip->k);         \
    GO(ip->go)                    \
  }
#define VZ_BODY_kSetArrayGlobal(GO) VZ_SET_ELEMENT(globals[ip->var], GO)
#define VZ_BODY_kSetArrayLocal(GO) VZ_SET_ELEMENT(locals[ip->var], GO)
#define VZ_BODY_kGoto(GO) GO(ip->go)
#define VZ_BODY_kGosub(GO)                                                                          \
  {                                                                                                 \
    ControlFrame* frame = control_.PushCall(program + static_cast<std::uint16_t>(ip->k), ip[1].go); \
    if (frame == nullptr) {                                                                         \
      ReportError(Error::StackOverflow);                                                            \
      VZ_STOP                                                                                       \
    }                                                                                               \
    locals = frame->locals.value.data();                                                            \
    GO(ip->go)                                                                                      \
  }
#define VZ_BODY_kContinue(GO) GO(ip->go)
#define VZ_BODY_kPset(GO)  \
  {                        \
    const int x = *--sp;   \
    plane_.SetPixel(x, t); \
    GO(ip->go)             \
  }
// A pset of two variables, x from `xs` and y from `ys` (globals or locals).
#define VZ_PSET_OF(xs, ys, GO)             \
  plane_.SetPixel(xs[ip->var], ys[ip->k]); \
  GO(ip->go)
#define VZ_BODY_kPsetGlobalGlobal(GO) VZ_PSET_OF(globals, globals, GO)
#define VZ_BODY_kPsetGlobalLocal(GO) VZ_PSET_OF(globals, locals, GO)
#define VZ_BODY_kPsetLocalGlobal(GO) VZ_PSET_OF(locals, globals, GO)
#define VZ_BODY_kPsetLocalLocal(GO) VZ_PSET_OF(locals, locals, GO)
// A print: by its routine out of line, which keeps what the step loop holds in
// registers for the other steps.
#define VZ_BODY_kPrint(GO)                                       \
  PrintStep(static_cast<std::uint16_t>(ip->k), globals, locals); \
  GO(ip->go)
#define VZ_RUN_LANDED(name)                                                                            \
  step_##name : VZ_BODY_##name(VZ_GO) step_##name##Same : VZ_BODY_##name(VZ_GO_SAME) step_##name##Line \
      : VZ_BODY_##name(VZ_GO_LINE)
    VZ_STEP_LANDED_CODES(VZ_RUN_LANDED)
#undef VZ_RUN_LANDED
#undef VZ_SET_ELEMENT
#undef VZ_PSET_OF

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
// The if tests: each body once, in its plain form and in its form ##Line.
#define VZ_IF_TEST(test, GO)  \
  if ((test) == 0) GO(ip->go) \
  VZ_TRUE_PATH
#define VZ_IF_ELEMENT(name, index, GO)                             \
  {                                                                \
    const Byte* e = element(index);                                \
    if (e == nullptr) VZ_STOP                                      \
    VZ_IF_TEST(ApplyInfix(InfixOp::name, LoadValue(e), ip->k), GO) \
  }
// The forms ##LineJump: the false path enters the next line, the true path the
// line of the jump after the test (a move of that jump, which is the step then).
#define VZ_IF_TEST_JUMP(test, GO) \
  if ((test) == 0) GO(ip->go)     \
  ++ip;                           \
  VZ_GO_LINE(ip->go)
#define VZ_IF_ELEMENT_JUMP(name, index)                                         \
  {                                                                             \
    const Byte* e = element(index);                                             \
    if (e == nullptr) VZ_STOP                                                   \
    VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::name, LoadValue(e), ip->k), VZ_GO_LINE) \
  }
#define VZ_RUN_IF_JUMP(name)                                                                       \
  step_kIf##name##ConstLineJump : VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::name, t, ip->k), VZ_GO_LINE) \
                                      step_kIf##name##GlobalConstLineJump                          \
      : VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::name, globals[ip->var], ip->k), VZ_GO_LINE)            \
            step_kIf##name##LocalConstLineJump                                                     \
      : VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::name, locals[ip->var], ip->k), VZ_GO_LINE)             \
            step_kIf##name##ArrayGlobalConstLineJump : VZ_IF_ELEMENT_JUMP(name, globals[ip->var])  \
                                                           step_kIf##name##ArrayLocalConstLineJump \
      : VZ_IF_ELEMENT_JUMP(name, locals[ip->var])
  step_kIfLineJump:
    VZ_IF_TEST_JUMP(t, VZ_GO_LINE)
    VZ_RELATIONAL_OPERATORS(VZ_RUN_IF_JUMP)
#undef VZ_RUN_IF_JUMP
#undef VZ_IF_ELEMENT_JUMP
#undef VZ_IF_TEST_JUMP
#define VZ_RUN_IF(name)                                                                                                \
  step_kIf##name##Const : VZ_IF_TEST(ApplyInfix(InfixOp::name, t, ip->k), VZ_GO_END_OF_LINE) step_kIf##name##ConstLine \
      : VZ_IF_TEST(ApplyInfix(InfixOp::name, t, ip->k), VZ_GO_LINE) step_kIf##name##GlobalConst                        \
      : VZ_IF_TEST(ApplyInfix(InfixOp::name, globals[ip->var], ip->k), VZ_GO_END_OF_LINE)                              \
            step_kIf##name##GlobalConstLine                                                                            \
      : VZ_IF_TEST(ApplyInfix(InfixOp::name, globals[ip->var], ip->k), VZ_GO_LINE) step_kIf##name##LocalConst          \
      : VZ_IF_TEST(ApplyInfix(InfixOp::name, locals[ip->var], ip->k), VZ_GO_END_OF_LINE)                               \
            step_kIf##name##LocalConstLine : VZ_IF_TEST(ApplyInfix(InfixOp::name, locals[ip->var], ip->k), VZ_GO_LINE) \
                                                 step_kIf##name##ArrayGlobalConst                                      \
      : VZ_IF_ELEMENT(name, globals[ip->var], VZ_GO_END_OF_LINE) step_kIf##name##ArrayGlobalConstLine                  \
      : VZ_IF_ELEMENT(name, globals[ip->var], VZ_GO_LINE) step_kIf##name##ArrayLocalConst                              \
      : VZ_IF_ELEMENT(name, locals[ip->var], VZ_GO_END_OF_LINE) step_kIf##name##ArrayLocalConstLine                    \
      : VZ_IF_ELEMENT(name, locals[ip->var], VZ_GO_LINE)
  step_kIf:
    VZ_IF_TEST(t, VZ_GO_END_OF_LINE)
  step_kIfLine:
    VZ_IF_TEST(t, VZ_GO_LINE)
    VZ_RELATIONAL_OPERATORS(VZ_RUN_IF)
#undef VZ_RUN_IF
#undef VZ_IF_ELEMENT
#undef VZ_IF_TEST

  step_kReturn : {
    ControlFrame* frame = control_.PopTopGosub();
    if (frame == nullptr) [[unlikely]] {
      frame = PopGosubFrame(); // through for frames, or none to return from
      if (frame == nullptr) VZ_STOP
    }
    locals = control_.Locals().value.data();
    VZ_GO_FRAME(frame)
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
    control_.SetLoop(frame, variable, 0, limit, step);
    VZ_GO(ip->go)
  }
  step_kNext : {
    // The top frame stepped at once: where it is not a loop over a variable its
    // end test fails, and the whole rule of next finds out what it is.
    ControlFrame* const frame = &control_.InnermostForOrNone();
    std::int16_t* const variable = frame->loopVariable;
    int wide = *variable + frame->wideStep;
    *variable =
        static_cast<std::int16_t>(wide); // the stepped value cut to 16 bits (a loop at its limit keeps its value)
    wide ^= frame->flip;
    if (wide > frame->flippedLimit) [[unlikely]]
      goto next_end_test;
    VZ_GO_FRAME(frame)
  }
  // A next (ip) whose frame, the top one, failed its end test: the loop ends,
  // wraps round, steps an array element, or the frame is no loop at all.
  next_end_test : {
    ControlFrame* const frame = &control_.InnermostForOrNone();
    if (control_.IsNoFor(*frame)) {
      ReportError(Error::NextWithoutFor);
      VZ_STOP
    }
    void* target = frame->loopVariable;
    if (frame->IsElementLoop()) {
      target = element(frame->arrayIndex); // the element where the array stands now
      if (target == nullptr) VZ_STOP
      const int value = LoadValue(target);
      if (value == frame->limit) {
        control_.PopFor();
        VZ_GO(ip->go)
      }
      StoreValue(target, value + frame->step);
    } else {
      // The end, or a sum that wraps round: the value before the step found
      // again from the stepped one.
      std::int16_t* const variable = frame->loopVariable;
      const int value = static_cast<std::int16_t>(*variable - frame->step);
      if (value == frame->limit) {
        *variable = static_cast<std::int16_t>(value);
        control_.PopFor();
        VZ_GO(ip->go)
      }
    }
    const int stepped = LoadValue(target);
    if (frame->step > 0 ? stepped > frame->limit : stepped < frame->limit) {
      control_.PopFor();
      VZ_GO(ip->go)
    }
    VZ_GO_FRAME(frame)
  }
// @(variable)=k and the next it lands on, in one step (ip->go names the next's
// own step). Where the loop's frame resumes at this step, the loop goes round
// here with the frame's values read once; the break request is still looked at
// before each of the two statements, and wherever the loop does anything but go
// round, the next's step is the one running.
// @(variable)=k and the next it lands on, in one step (ip->go names the next's
// own step). Where the loop's frame resumes at this step, the loop goes round
// in ElementRounds; the break request is still looked at before each of the two
// statements, and wherever the loop does anything but go round, the next's step
// is the one running.
#define VZ_SET_ELEMENT_NEXT(indexVariable)                                                           \
  {                                                                                                  \
    const std::int16_t* const index_ = (indexVariable);                                              \
    Byte* const first_ = element(*index_);                                                           \
    if (first_ == nullptr) VZ_STOP                                                                   \
    StoreValue(first_, ip->k);                                                                       \
    VZ_ATTENTION_CHECK(ip->go)                                                                       \
    ControlFrame* const loopFrame_ = &control_.InnermostForOrNone();                                 \
    const Landing& resume_ = loopFrame_->compiledResume;                                             \
    if (resume_.kind == Kind::kStatement && StatementCache::StepAt(code, resume_.target) == ip) {    \
      const ElementRoundsEnd end_ =                                                                  \
          ElementRounds({attention_, loopFrame_->loopVariable, index_, arrayBase, arrayCount, ip->k, \
                         loopFrame_->wideStep, loopFrame_->flip, loopFrame_->flippedLimit});         \
      if (end_ == ElementRoundsEnd::kBreakAtStatement) {                                             \
        execPointer_ = program + ip->where;                                                          \
        return false;                                                                                \
      }                                                                                              \
      if (end_ == ElementRoundsEnd::kOutOfBounds) {                                                  \
        ReportError(Error::ArraySubscript);                                                          \
        VZ_STOP                                                                                      \
      }                                                                                              \
      ip = StatementCache::StepAt(code, ip->go.target);                                              \
      if (end_ == ElementRoundsEnd::kBreakAtNext) {                                                  \
        execPointer_ = program + ip->where;                                                          \
        return false;                                                                                \
      }                                                                                              \
      goto next_end_test;                                                                            \
    }                                                                                                \
    ip = StatementCache::StepAt(code, ip->go.target);                                                \
    goto step_kNext;                                                                                 \
  }
  step_kSetArrayGlobalNext:
    VZ_SET_ELEMENT_NEXT(globals + ip->var)
  step_kSetArrayLocalNext:
    VZ_SET_ELEMENT_NEXT(locals + ip->var)
#undef VZ_SET_ELEMENT_NEXT
  // A frame's slow or unresolved landing (a return's frame is popped, its slot
  // intact): the statement loop takes a slow one over.
  resume_other : {
    if (resumeFrame->compiledResume.kind == Kind::kSlow) {
      EnterLanding(resumeFrame->compiledResume);
      return false;
    }
    Landing landing;
    const std::ptrdiff_t index = ip - code;
    if (!LandingForResume(resumeFrame, ip->where, landing)) return false;
    VZ_CODE_GREW(index)
    resumeFrame->compiledResume = landing;
    VZ_GO(landing)
  }
  step_kCall : {
    const std::uint16_t at = ip->where;
    continuePointer_ = program + at;
    execPointer_ = program + at + 1;
    ExecuteStatement(program[at]);
    if (stopFlag_) return true;
    // Back to direct mode (a return into a direct line): the loop goes on.
    if (directMode_) return false;
    const std::uintptr_t end = ProgramOffset(execPointer_);
    if (end >= program_.Size()) return false;
    locals = control_.Locals().value.data();
    if (static_cast<std::uint16_t>(ip->k) != end) {
      // Ended somewhere new: its landing found once for each place it ends at.
      const auto index = static_cast<std::uint32_t>(ip - code);
      const Landing landing = LandingFrom(end);
      VZ_CODE_GREW(index)
      StepOp& self = statementCache_.OpAt(index);
      self.k = static_cast<std::int16_t>(static_cast<std::uint16_t>(end));
      self.go = landing;
    }
    VZ_GO(ip->go)
  }
  }
#undef VZ_CODE_GREW
#undef VZ_GO
#undef VZ_GO_SAME
#undef VZ_GO_LINE
#undef VZ_GO_END_OF_LINE
#undef VZ_GO_FRAME
#undef VZ_ATTENTION_CHECK
#undef VZ_ON
#undef VZ_DISPATCH
#undef VZ_TRUE_PATH
#undef VZ_DIVISOR_CHECK
#undef VZ_STOP
}

} // namespace vz
