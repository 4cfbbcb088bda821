// Running compiled steps, threaded through a table of labels (the one place that
// uses the compiler's labels as values). One dispatch per operation: the operand's kind is part of
// the operation, the expression's top value lives in a register, and each
// statement's last operation moves straight to the step its landing names. The
// break request is looked at wherever the statement loop looks at it: before
// every statement, and at the end of a line before the next is entered.
#include <cstring>
#include <iterator>

#include "interp/frame_routines.h"
#include "interp/statement_rules.h"
#include "interp/step_runner.h"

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
  // InArray's rule, on indexes widened once: a negative one is as large as any.
  const std::size_t fixedIndex = static_cast<unsigned>(*r.index);
  std::int16_t current = *variable;
  for (;;) {
    const int wide = current + step;
    current = static_cast<std::int16_t>(wide);
    *variable = current;
    if ((kPositiveStep ? wide : wide ^ flip) > flippedLimit) [[unlikely]]
      return ElementRoundsEnd::kEndTest;
    if ((attention->load(std::memory_order_relaxed) & kAttentionEveryStatement) != 0) [[unlikely]]
      return ElementRoundsEnd::kBreakAtStatement;
    const std::size_t i = kIndexIsVariable ? static_cast<unsigned>(current) : fixedIndex;
    if (i >= arrayCount) [[unlikely]]
      return ElementRoundsEnd::kOutOfBounds;
    const std::int16_t stored = value; // the element's two bytes as the program area holds them
    std::memcpy(arrayBase + 2 * i, &stored, sizeof stored);
    if ((attention->load(std::memory_order_relaxed) & kAttentionEveryStatement) != 0) [[unlikely]]
      return ElementRoundsEnd::kBreakAtNext;
  }
}

[[gnu::noinline]] ElementRoundsEnd ElementRounds(const ElementLoop& rounds) {
  const bool positive = rounds.flip == 0, indexIsVariable = rounds.index == rounds.variable;
  if (indexIsVariable) return positive ? RunElementRounds<true, true>(rounds) : RunElementRounds<false, true>(rounds);
  return positive ? RunElementRounds<true, false>(rounds) : RunElementRounds<false, false>(rounds);
}

// A loop of one line written with if and goto around an element store, going
// round: @(V)=k, V=V+X, and the test V relop W, either at the line's end with its
// jump back (kTestFirst false: @(V)=k:V=V+X:if V relop W then L) or at its start
// (kTestFirst true: if V relop W then @(V)=k:V=V+X:goto L). X and W are variables
// or the steps' constants. The attention word is looked at wherever the steps
// look at it: before each statement and after the jump enters the line.
struct ElementCycle {
  const AttentionWord& attention;
  std::int16_t* index;           // V
  const std::int16_t* increment; // X
  const std::int16_t* bound;     // W
  std::uint8_t* arrayBase;
  std::size_t arrayCount;
  std::int16_t value;                            // k
  const std::atomic<std::uint32_t>* lineWatched; // the word of the watched lines holding the loop's line
  std::uint32_t lineWatchBit;                    // its bit there
};
enum class CycleEnd {
  kTestFalse,        // the test failed: on at its false path
  kOutOfBounds,      // V outside the array at the element store
  kBeforeStore,      // the attention word seen before the element store (after then)
  kBeforeIncrement,  // ... before V=V+X
  kBeforeTestOrJump, // ... before the if (test last) or the goto (test first)
  kAtEntry,          // ... after the jump entered the line
};

// Rounds from just after an element store until the loop does anything else. As
// in RunElementRounds, everything stays in registers but what the steps store.
template <InfixOp kRelation, bool kTestFirst>
CycleEnd RunElementCycle(const ElementCycle& c) {
  const AttentionWord* const attention = &c.attention;
  std::int16_t* const index = c.index;
  const std::int16_t* const increment = c.increment;
  const std::int16_t* const bound = c.bound;
  std::uint8_t* const arrayBase = c.arrayBase;
  const std::size_t arrayCount = c.arrayCount;
  const std::int16_t value = c.value;
  // Within the line only the bits for every statement count; entering it, a
  // watch on it too.
  auto entryCalled = [attention, &c] {
    const std::uint32_t bits = attention->load(std::memory_order_relaxed);
    return bits != 0 && ((bits & kAttentionEveryStatement) != 0 ||
                         (c.lineWatched->load(std::memory_order_relaxed) & c.lineWatchBit) != 0);
  };
  auto statementCalled = [attention] {
    return (attention->load(std::memory_order_relaxed) & kAttentionEveryStatement) != 0;
  };
  for (;;) {
    if (statementCalled()) [[unlikely]]
      return CycleEnd::kBeforeIncrement;
    *index = static_cast<std::int16_t>(*index + *increment);
    if (statementCalled()) [[unlikely]]
      return CycleEnd::kBeforeTestOrJump;
    if constexpr (kTestFirst) {
      if (entryCalled()) [[unlikely]]
        return CycleEnd::kAtEntry;
    }
    if (ApplyInfix(kRelation, *index, *bound) == 0) return CycleEnd::kTestFalse;
    if (kTestFirst ? statementCalled() : entryCalled()) [[unlikely]]
      return kTestFirst ? CycleEnd::kBeforeStore : CycleEnd::kAtEntry;
    const std::size_t i = static_cast<unsigned>(*index); // InArray's rule, on the index widened once
    if (i >= arrayCount) [[unlikely]]
      return CycleEnd::kOutOfBounds;
    std::memcpy(arrayBase + 2 * i, &value, sizeof value);
  }
}

template <bool kTestFirst>
[[gnu::noinline]] CycleEnd ElementCycleRounds(InfixOp relation, const ElementCycle& cycle) {
  switch (relation) {
  case InfixOp::kEq: return RunElementCycle<InfixOp::kEq, kTestFirst>(cycle);
  case InfixOp::kNe: return RunElementCycle<InfixOp::kNe, kTestFirst>(cycle);
  case InfixOp::kLt: return RunElementCycle<InfixOp::kLt, kTestFirst>(cycle);
  case InfixOp::kLe: return RunElementCycle<InfixOp::kLe, kTestFirst>(cycle);
  case InfixOp::kGt: return RunElementCycle<InfixOp::kGt, kTestFirst>(cycle);
  default: return RunElementCycle<InfixOp::kGe, kTestFirst>(cycle);
  }
}

// The operand a step reads from its k: the constant itself, or the variable it numbers.
const std::int16_t* OperandOfK(const StepOp& op, const std::int16_t* globals, const std::int16_t* locals) {
  switch (InfoOf(op.code).source) {
  case StepSource::kGlobalGlobal:
  case StepSource::kLocalGlobal: return globals + op.k;
  case StepSource::kGlobalLocal:
  case StepSource::kLocalLocal: return locals + op.k;
  default: return &op.k;
  }
}

} // namespace

void StepRunner::EnterLanding(const Landing& landing) {
  if (landing.line != 0) EnterLineNumber(landing.line);
  execPointer_ = program_.Data() + landing.target;
}

// The statement loop takes the attention word where it would look at it on the way
// to `landing`: at the statement start, after entering a line a jump enters, and
// at the end byte of a line that ends (before the next line is entered). The
// request is looked at once on each way: the loop's second look, after entering
// the next line, comes at once after its first and cannot see a request the first
// did not.
void StepRunner::HandOverForAttention(const Landing& landing, const StepOp* code) {
  switch (landing.kind) {
  case Kind::kEnter: EnterLineNumber(landing.line); [[fallthrough]];
  case Kind::kStatement: execPointer_ = program_.Data() + StatementCache::StepAt(code, landing.target)->where; break;
  case Kind::kNextLine: execPointer_ = FindLine(landing.line) - 1; break;
  case Kind::kSlow:
  case Kind::kUnresolved: EnterLanding(landing); break;
  }
}

bool StepRunner::LandingForResume(const ControlFrame* frame, std::uint16_t where, Landing& landing) {
  const std::uintptr_t offset = ProgramOffset(frame->resumeAt);
  if (offset < program_.Size()) {
    landing = compiler_.LandingFrom(offset);
    return true;
  }
  continuePointer_ = program_.Data() + where;
  ResumeAt(frame->resumeAt, frame->resumeGeneration);
  return false;
}

// The one dispatch loop: every step body stands here, in the order of the step
// table, so that the compiler keeps the loop's state in registers across them.
bool StepRunner::RunSteps() { // NOLINT(readability-function-size): the step bodies, each short, in one loop
  Byte* const program = program_.Data();
  std::int16_t* const globals = globals_.data();
  std::int16_t* locals = control_.Locals().value.data();
  // The array stands behind the program, which no statement run here changes.
  Byte* const arrayBase = program + program_.Size();
  const std::size_t arrayCount = static_cast<std::size_t>(kProgramAreaSize - program_.Size()) / 2;
  // One label per operation, in the order of StepCode.
  static constexpr const void* kLabels[] = {
#define VZ_STEP_LABEL(name, shape, op, inner, source, form) &&step_##name,
      VZ_STEP_TABLE(VZ_STEP_LABEL)
#undef VZ_STEP_LABEL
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
    const std::uint32_t first = compiler_.StatementStep(static_cast<std::size_t>(execPointer_ - program));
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
    const std::size_t i = static_cast<unsigned>(index); // InArray's rule, on the index widened once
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
// A line watch alone hands over only where the landing enters a watched line.
#define VZ_ATTENTION_CHECK(landing)                                                                      \
  if (const std::uint32_t bits_ = attention_.load(std::memory_order_relaxed); bits_ != 0) [[unlikely]] { \
    if ((bits_ & kAttentionEveryStatement) != 0 || EntersWatchedLine(landing)) {                         \
      HandOverForAttention(landing, code);                                                               \
      return false;                                                                                      \
    }                                                                                                    \
  }
// The same for a landing known to be a statement of the same line...
#define VZ_ATTENTION_CHECK_SAME(landing)                                                           \
  if ((attention_.load(std::memory_order_relaxed) & kAttentionEveryStatement) != 0) [[unlikely]] { \
    HandOverForAttention(landing, code);                                                           \
    return false;                                                                                  \
  }
// ... or known to enter a line.
#define VZ_ATTENTION_CHECK_LINE(landing)                                                                 \
  if (const std::uint32_t bits_ = attention_.load(std::memory_order_relaxed); bits_ != 0) [[unlikely]] { \
    if ((bits_ & kAttentionEveryStatement) != 0 || LineWatched((landing).line)) {                        \
      HandOverForAttention(landing, code);                                                               \
      return false;                                                                                      \
    }                                                                                                    \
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
    VZ_ATTENTION_CHECK_SAME(landingValue)                     \
    ip = StatementCache::StepAt(code, (landingValue).target); \
    VZ_DISPATCH                                               \
  }
#define VZ_GO_LINE(landingValue)                              \
  {                                                           \
    VZ_ATTENTION_CHECK_LINE(landingValue)                     \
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
#define VZ_TRUE_PATH                                                                                 \
  {                                                                                                  \
    if ((ip->go.flags & StatementCache::kTrueIsStatement) &&                                         \
        (attention_.load(std::memory_order_relaxed) & kAttentionEveryStatement) != 0) [[unlikely]] { \
      execPointer_ = program + ip[1].where;                                                          \
      return false;                                                                                  \
    }                                                                                                \
    ++ip;                                                                                            \
    VZ_DISPATCH                                                                                      \
  }
#define VZ_DIVISOR_CHECK(name, divisor)                  \
  if (InfixFails(InfixOp::name, divisor)) [[unlikely]] { \
    ReportError(Error::DivideByZero);                    \
    VZ_STOP                                              \
  }

  ControlFrame* resumeFrame = nullptr; // the frame whose slow or unresolved landing resume_other takes
// The parts the step bodies are made of, each a statement or a block that ends
// by moving on (VZ_ON: the next step; a GO: a landing).
// The element of index `index` into t, pushing t first when `push` says so.
#define VZ_LOAD_ELEMENT(index, push) \
  {                                  \
    const Byte* e = element(index);  \
    if (e == nullptr) VZ_STOP        \
    if (push) *sp++ = t;             \
    t = LoadValue(e);                \
    VZ_ON                            \
  }
// t = t op the operand; the popped value op t.
#define VZ_INFIX_OPERAND(op, operand)  \
  {                                    \
    const int r = (operand);           \
    VZ_DIVISOR_CHECK(op, r)            \
    t = ApplyInfix(InfixOp::op, t, r); \
    VZ_ON                              \
  }
#define VZ_INFIX_STACK(op)             \
  {                                    \
    const int r = t;                   \
    t = *--sp;                         \
    VZ_DIVISOR_CHECK(op, r)            \
    t = ApplyInfix(InfixOp::op, t, r); \
    VZ_ON                              \
  }
// variable op k: a constant divisor is never 0 in these.
#define VZ_INFIX_OF(op, variables)                          \
  t = ApplyInfix(InfixOp::op, (variables)[ip->var], ip->k); \
  VZ_ON
#define VZ_PUSH_INFIX_OF(op, variables)                     \
  *sp++ = t;                                                \
  t = ApplyInfix(InfixOp::op, (variables)[ip->var], ip->k); \
  VZ_ON
#define VZ_COMBINED(outer, inner, variables)                                                  \
  t = ApplyInfix(InfixOp::outer, t, ApplyInfix(InfixOp::inner, (variables)[ip->var], ip->k)); \
  VZ_ON
// An element's index checked and pushed.
#define VZ_ARRAY_REF(index)            \
  {                                    \
    const int i = (index);             \
    if (element(i) == nullptr) VZ_STOP \
    *sp++ = i;                         \
    VZ_ON                              \
  }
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
// variable = variable + variable, the first named by var, the second by k.
#define VZ_INC_BY(vs, ks, GO)                                             \
  (vs)[ip->var] = static_cast<std::int16_t>((vs)[ip->var] + (ks)[ip->k]); \
  GO(ip->go)
#define VZ_BODY_kIncGlobalByGlobal(GO) VZ_INC_BY(globals, globals, GO)
#define VZ_BODY_kIncGlobalByLocal(GO) VZ_INC_BY(globals, locals, GO)
#define VZ_BODY_kIncLocalByGlobal(GO) VZ_INC_BY(locals, globals, GO)
#define VZ_BODY_kIncLocalByLocal(GO) VZ_INC_BY(locals, locals, GO)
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
#define VZ_PSET_OF(xs, ys, GO)                 \
  plane_.SetPixel((xs)[ip->var], (ys)[ip->k]); \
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
// The if tests: the false path moves by GO, the true path goes on at the next step.
#define VZ_IF_TEST(test, GO)  \
  if ((test) == 0) GO(ip->go) \
  VZ_TRUE_PATH
#define VZ_IF_ELEMENT(op, index, GO)                             \
  {                                                              \
    const Byte* e = element(index);                              \
    if (e == nullptr) VZ_STOP                                    \
    VZ_IF_TEST(ApplyInfix(InfixOp::op, LoadValue(e), ip->k), GO) \
  }
// The forms kLineJump: the false path enters the next line, the true path the
// line of the jump after the test (a move of that jump, which is the step then).
#define VZ_IF_TEST_JUMP(test)         \
  if ((test) == 0) VZ_GO_LINE(ip->go) \
  ++ip;                               \
  VZ_GO_LINE(ip->go)
#define VZ_IF_ELEMENT_JUMP(op, index)                             \
  {                                                               \
    const Byte* e = element(index);                               \
    if (e == nullptr) VZ_STOP                                     \
    VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::op, LoadValue(e), ip->k)) \
  }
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
// @(V)=k (ip) and the loop of its line in one step (the compiler checked the
// steps around it: the increment at ip[1], the test at ip[2] or ip[-1], the
// jump at ip[3] or ip[2]). Wherever the loop does anything but go round, the
// step that would run then is the one that goes on.
#define VZ_SET_ELEMENT_CYCLE(variables, testFirst)                                                             \
  {                                                                                                            \
    std::int16_t* const index_ = (variables) + ip->var;                                                        \
    Byte* const first_ = element(*index_);                                                                     \
    if (first_ == nullptr) VZ_STOP                                                                             \
    StoreValue(first_, ip->k);                                                                                 \
    const StepOp& test_ = (testFirst) ? ip[-1] : ip[2];                                                        \
    const StepOp& jump_ = (testFirst) ? ip[2] : ip[3];                                                         \
    const ElementCycle cycle_{                                                                                 \
        attention_, index_, OperandOfK(ip[1], globals, locals), OperandOfK(test_, globals, locals), arrayBase, \
        arrayCount, ip->k,  &watchedLines_[currentLine_ / 32],  LineWatchBit(currentLine_)};                   \
    const InfixOp relation_ = static_cast<InfixOp>(static_cast<int>(InfoOf(test_.code).op) - 1);               \
    switch (ElementCycleRounds<testFirst>(relation_, cycle_)) {                                                \
    case CycleEnd::kOutOfBounds: ReportError(Error::ArraySubscript); VZ_STOP                                   \
    case CycleEnd::kBeforeStore: execPointer_ = program + ip->where; return false;                             \
    case CycleEnd::kBeforeIncrement: execPointer_ = program + ip[1].where; return false;                       \
    case CycleEnd::kBeforeTestOrJump: execPointer_ = program + ip[2].where; return false;                      \
    case CycleEnd::kAtEntry: HandOverForAttention(jump_.go, code); return false;                               \
    case CycleEnd::kTestFalse: break;                                                                          \
    }                                                                                                          \
    ip = &test_;                                                                                               \
    if (testFirst) VZ_GO_END_OF_LINE(ip->go)                                                                   \
    VZ_GO_LINE(ip->go)                                                                                         \
  }

  // The step bodies, in the order of the step table, each named as its row.
  // clang-format off
  VZ_DISPATCH {
  step_kLoadConst: t = ip->k; VZ_ON
  step_kLoadGlobal: t = globals[ip->var]; VZ_ON
  step_kLoadLocal: t = locals[ip->var]; VZ_ON
  step_kPushConst: *sp++ = t; t = ip->k; VZ_ON
  step_kPushGlobal: *sp++ = t; t = globals[ip->var]; VZ_ON
  step_kPushLocal: *sp++ = t; t = locals[ip->var]; VZ_ON
  step_kLoadArrayGlobal: VZ_LOAD_ELEMENT(globals[ip->var], false)
  step_kLoadArrayLocal: VZ_LOAD_ELEMENT(locals[ip->var], false)
  step_kPushArrayGlobal: VZ_LOAD_ELEMENT(globals[ip->var], true)
  step_kPushArrayLocal: VZ_LOAD_ELEMENT(locals[ip->var], true)
  step_kArray: VZ_LOAD_ELEMENT(t, false)
  step_kNeg: t = Cut(-t); VZ_ON
  step_kNot: t = Cut(~t); VZ_ON
  step_kAbs: t = Cut(t < 0 ? -t : t); VZ_ON
  step_kAddStack: VZ_INFIX_STACK(kAdd)
  step_kAddConst: VZ_INFIX_OPERAND(kAdd, ip->k)
  step_kAddGlobal: VZ_INFIX_OPERAND(kAdd, globals[ip->var])
  step_kAddLocal: VZ_INFIX_OPERAND(kAdd, locals[ip->var])
  step_kAddGlobalConst: VZ_INFIX_OF(kAdd, globals)
  step_kAddLocalConst: VZ_INFIX_OF(kAdd, locals)
  step_kAddPushGlobalConst: VZ_PUSH_INFIX_OF(kAdd, globals)
  step_kAddPushLocalConst: VZ_PUSH_INFIX_OF(kAdd, locals)
  step_kSubStack: VZ_INFIX_STACK(kSub)
  step_kSubConst: VZ_INFIX_OPERAND(kSub, ip->k)
  step_kSubGlobal: VZ_INFIX_OPERAND(kSub, globals[ip->var])
  step_kSubLocal: VZ_INFIX_OPERAND(kSub, locals[ip->var])
  step_kSubGlobalConst: VZ_INFIX_OF(kSub, globals)
  step_kSubLocalConst: VZ_INFIX_OF(kSub, locals)
  step_kSubPushGlobalConst: VZ_PUSH_INFIX_OF(kSub, globals)
  step_kSubPushLocalConst: VZ_PUSH_INFIX_OF(kSub, locals)
  step_kMulStack: VZ_INFIX_STACK(kMul)
  step_kMulConst: VZ_INFIX_OPERAND(kMul, ip->k)
  step_kMulGlobal: VZ_INFIX_OPERAND(kMul, globals[ip->var])
  step_kMulLocal: VZ_INFIX_OPERAND(kMul, locals[ip->var])
  step_kMulGlobalConst: VZ_INFIX_OF(kMul, globals)
  step_kMulLocalConst: VZ_INFIX_OF(kMul, locals)
  step_kMulPushGlobalConst: VZ_PUSH_INFIX_OF(kMul, globals)
  step_kMulPushLocalConst: VZ_PUSH_INFIX_OF(kMul, locals)
  step_kDivStack: VZ_INFIX_STACK(kDiv)
  step_kDivConst: VZ_INFIX_OPERAND(kDiv, ip->k)
  step_kDivGlobal: VZ_INFIX_OPERAND(kDiv, globals[ip->var])
  step_kDivLocal: VZ_INFIX_OPERAND(kDiv, locals[ip->var])
  step_kDivGlobalConst: VZ_INFIX_OF(kDiv, globals)
  step_kDivLocalConst: VZ_INFIX_OF(kDiv, locals)
  step_kDivPushGlobalConst: VZ_PUSH_INFIX_OF(kDiv, globals)
  step_kDivPushLocalConst: VZ_PUSH_INFIX_OF(kDiv, locals)
  step_kAndStack: VZ_INFIX_STACK(kAnd)
  step_kAndConst: VZ_INFIX_OPERAND(kAnd, ip->k)
  step_kAndGlobal: VZ_INFIX_OPERAND(kAnd, globals[ip->var])
  step_kAndLocal: VZ_INFIX_OPERAND(kAnd, locals[ip->var])
  step_kAndGlobalConst: VZ_INFIX_OF(kAnd, globals)
  step_kAndLocalConst: VZ_INFIX_OF(kAnd, locals)
  step_kAndPushGlobalConst: VZ_PUSH_INFIX_OF(kAnd, globals)
  step_kAndPushLocalConst: VZ_PUSH_INFIX_OF(kAnd, locals)
  step_kOrStack: VZ_INFIX_STACK(kOr)
  step_kOrConst: VZ_INFIX_OPERAND(kOr, ip->k)
  step_kOrGlobal: VZ_INFIX_OPERAND(kOr, globals[ip->var])
  step_kOrLocal: VZ_INFIX_OPERAND(kOr, locals[ip->var])
  step_kOrGlobalConst: VZ_INFIX_OF(kOr, globals)
  step_kOrLocalConst: VZ_INFIX_OF(kOr, locals)
  step_kOrPushGlobalConst: VZ_PUSH_INFIX_OF(kOr, globals)
  step_kOrPushLocalConst: VZ_PUSH_INFIX_OF(kOr, locals)
  step_kXorStack: VZ_INFIX_STACK(kXor)
  step_kXorConst: VZ_INFIX_OPERAND(kXor, ip->k)
  step_kXorGlobal: VZ_INFIX_OPERAND(kXor, globals[ip->var])
  step_kXorLocal: VZ_INFIX_OPERAND(kXor, locals[ip->var])
  step_kXorGlobalConst: VZ_INFIX_OF(kXor, globals)
  step_kXorLocalConst: VZ_INFIX_OF(kXor, locals)
  step_kXorPushGlobalConst: VZ_PUSH_INFIX_OF(kXor, globals)
  step_kXorPushLocalConst: VZ_PUSH_INFIX_OF(kXor, locals)
  step_kEqStack: VZ_INFIX_STACK(kEq)
  step_kEqConst: VZ_INFIX_OPERAND(kEq, ip->k)
  step_kEqGlobal: VZ_INFIX_OPERAND(kEq, globals[ip->var])
  step_kEqLocal: VZ_INFIX_OPERAND(kEq, locals[ip->var])
  step_kEqGlobalConst: VZ_INFIX_OF(kEq, globals)
  step_kEqLocalConst: VZ_INFIX_OF(kEq, locals)
  step_kEqPushGlobalConst: VZ_PUSH_INFIX_OF(kEq, globals)
  step_kEqPushLocalConst: VZ_PUSH_INFIX_OF(kEq, locals)
  step_kNeStack: VZ_INFIX_STACK(kNe)
  step_kNeConst: VZ_INFIX_OPERAND(kNe, ip->k)
  step_kNeGlobal: VZ_INFIX_OPERAND(kNe, globals[ip->var])
  step_kNeLocal: VZ_INFIX_OPERAND(kNe, locals[ip->var])
  step_kNeGlobalConst: VZ_INFIX_OF(kNe, globals)
  step_kNeLocalConst: VZ_INFIX_OF(kNe, locals)
  step_kNePushGlobalConst: VZ_PUSH_INFIX_OF(kNe, globals)
  step_kNePushLocalConst: VZ_PUSH_INFIX_OF(kNe, locals)
  step_kLtStack: VZ_INFIX_STACK(kLt)
  step_kLtConst: VZ_INFIX_OPERAND(kLt, ip->k)
  step_kLtGlobal: VZ_INFIX_OPERAND(kLt, globals[ip->var])
  step_kLtLocal: VZ_INFIX_OPERAND(kLt, locals[ip->var])
  step_kLtGlobalConst: VZ_INFIX_OF(kLt, globals)
  step_kLtLocalConst: VZ_INFIX_OF(kLt, locals)
  step_kLtPushGlobalConst: VZ_PUSH_INFIX_OF(kLt, globals)
  step_kLtPushLocalConst: VZ_PUSH_INFIX_OF(kLt, locals)
  step_kLeStack: VZ_INFIX_STACK(kLe)
  step_kLeConst: VZ_INFIX_OPERAND(kLe, ip->k)
  step_kLeGlobal: VZ_INFIX_OPERAND(kLe, globals[ip->var])
  step_kLeLocal: VZ_INFIX_OPERAND(kLe, locals[ip->var])
  step_kLeGlobalConst: VZ_INFIX_OF(kLe, globals)
  step_kLeLocalConst: VZ_INFIX_OF(kLe, locals)
  step_kLePushGlobalConst: VZ_PUSH_INFIX_OF(kLe, globals)
  step_kLePushLocalConst: VZ_PUSH_INFIX_OF(kLe, locals)
  step_kGtStack: VZ_INFIX_STACK(kGt)
  step_kGtConst: VZ_INFIX_OPERAND(kGt, ip->k)
  step_kGtGlobal: VZ_INFIX_OPERAND(kGt, globals[ip->var])
  step_kGtLocal: VZ_INFIX_OPERAND(kGt, locals[ip->var])
  step_kGtGlobalConst: VZ_INFIX_OF(kGt, globals)
  step_kGtLocalConst: VZ_INFIX_OF(kGt, locals)
  step_kGtPushGlobalConst: VZ_PUSH_INFIX_OF(kGt, globals)
  step_kGtPushLocalConst: VZ_PUSH_INFIX_OF(kGt, locals)
  step_kGeStack: VZ_INFIX_STACK(kGe)
  step_kGeConst: VZ_INFIX_OPERAND(kGe, ip->k)
  step_kGeGlobal: VZ_INFIX_OPERAND(kGe, globals[ip->var])
  step_kGeLocal: VZ_INFIX_OPERAND(kGe, locals[ip->var])
  step_kGeGlobalConst: VZ_INFIX_OF(kGe, globals)
  step_kGeLocalConst: VZ_INFIX_OF(kGe, locals)
  step_kGePushGlobalConst: VZ_PUSH_INFIX_OF(kGe, globals)
  step_kGePushLocalConst: VZ_PUSH_INFIX_OF(kGe, locals)
  step_kAddMulGlobalConst: VZ_COMBINED(kAdd, kMul, globals)
  step_kAddMulLocalConst: VZ_COMBINED(kAdd, kMul, locals)
  step_kAddDivGlobalConst: VZ_COMBINED(kAdd, kDiv, globals)
  step_kAddDivLocalConst: VZ_COMBINED(kAdd, kDiv, locals)
  step_kSubMulGlobalConst: VZ_COMBINED(kSub, kMul, globals)
  step_kSubMulLocalConst: VZ_COMBINED(kSub, kMul, locals)
  step_kSubDivGlobalConst: VZ_COMBINED(kSub, kDiv, globals)
  step_kSubDivLocalConst: VZ_COMBINED(kSub, kDiv, locals)
  step_kStoreGlobal: VZ_BODY_kStoreGlobal(VZ_GO)
  step_kStoreGlobalSame: VZ_BODY_kStoreGlobal(VZ_GO_SAME)
  step_kStoreGlobalLine: VZ_BODY_kStoreGlobal(VZ_GO_LINE)
  step_kStoreLocal: VZ_BODY_kStoreLocal(VZ_GO)
  step_kStoreLocalSame: VZ_BODY_kStoreLocal(VZ_GO_SAME)
  step_kStoreLocalLine: VZ_BODY_kStoreLocal(VZ_GO_LINE)
  step_kSetGlobal: VZ_BODY_kSetGlobal(VZ_GO)
  step_kSetGlobalSame: VZ_BODY_kSetGlobal(VZ_GO_SAME)
  step_kSetGlobalLine: VZ_BODY_kSetGlobal(VZ_GO_LINE)
  step_kSetLocal: VZ_BODY_kSetLocal(VZ_GO)
  step_kSetLocalSame: VZ_BODY_kSetLocal(VZ_GO_SAME)
  step_kSetLocalLine: VZ_BODY_kSetLocal(VZ_GO_LINE)
  step_kIncGlobal: VZ_BODY_kIncGlobal(VZ_GO)
  step_kIncGlobalSame: VZ_BODY_kIncGlobal(VZ_GO_SAME)
  step_kIncGlobalLine: VZ_BODY_kIncGlobal(VZ_GO_LINE)
  step_kIncLocal: VZ_BODY_kIncLocal(VZ_GO)
  step_kIncLocalSame: VZ_BODY_kIncLocal(VZ_GO_SAME)
  step_kIncLocalLine: VZ_BODY_kIncLocal(VZ_GO_LINE)
  step_kIncGlobalByGlobal: VZ_BODY_kIncGlobalByGlobal(VZ_GO)
  step_kIncGlobalByGlobalSame: VZ_BODY_kIncGlobalByGlobal(VZ_GO_SAME)
  step_kIncGlobalByGlobalLine: VZ_BODY_kIncGlobalByGlobal(VZ_GO_LINE)
  step_kIncGlobalByLocal: VZ_BODY_kIncGlobalByLocal(VZ_GO)
  step_kIncGlobalByLocalSame: VZ_BODY_kIncGlobalByLocal(VZ_GO_SAME)
  step_kIncGlobalByLocalLine: VZ_BODY_kIncGlobalByLocal(VZ_GO_LINE)
  step_kIncLocalByGlobal: VZ_BODY_kIncLocalByGlobal(VZ_GO)
  step_kIncLocalByGlobalSame: VZ_BODY_kIncLocalByGlobal(VZ_GO_SAME)
  step_kIncLocalByGlobalLine: VZ_BODY_kIncLocalByGlobal(VZ_GO_LINE)
  step_kIncLocalByLocal: VZ_BODY_kIncLocalByLocal(VZ_GO)
  step_kIncLocalByLocalSame: VZ_BODY_kIncLocalByLocal(VZ_GO_SAME)
  step_kIncLocalByLocalLine: VZ_BODY_kIncLocalByLocal(VZ_GO_LINE)
  step_kArrayRef: VZ_ARRAY_REF(t)
  step_kArrayRefGlobal: VZ_ARRAY_REF(globals[ip->var])
  step_kArrayRefLocal: VZ_ARRAY_REF(locals[ip->var])
  step_kStoreArray: VZ_BODY_kStoreArray(VZ_GO)
  step_kStoreArraySame: VZ_BODY_kStoreArray(VZ_GO_SAME)
  step_kStoreArrayLine: VZ_BODY_kStoreArray(VZ_GO_LINE)
  step_kSetArrayGlobal: VZ_BODY_kSetArrayGlobal(VZ_GO)
  step_kSetArrayGlobalSame: VZ_BODY_kSetArrayGlobal(VZ_GO_SAME)
  step_kSetArrayGlobalLine: VZ_BODY_kSetArrayGlobal(VZ_GO_LINE)
  step_kSetArrayLocal: VZ_BODY_kSetArrayLocal(VZ_GO)
  step_kSetArrayLocalSame: VZ_BODY_kSetArrayLocal(VZ_GO_SAME)
  step_kSetArrayLocalLine: VZ_BODY_kSetArrayLocal(VZ_GO_LINE)
  step_kSetArrayGlobalNext: VZ_SET_ELEMENT_NEXT(globals + ip->var)
  step_kSetArrayLocalNext: VZ_SET_ELEMENT_NEXT(locals + ip->var)
  step_kSetArrayGlobalLoopTest: VZ_SET_ELEMENT_CYCLE(globals, false)
  step_kSetArrayLocalLoopTest: VZ_SET_ELEMENT_CYCLE(locals, false)
  step_kSetArrayGlobalLoopJump: VZ_SET_ELEMENT_CYCLE(globals, true)
  step_kSetArrayLocalLoopJump: VZ_SET_ELEMENT_CYCLE(locals, true)
  step_kIf: VZ_IF_TEST(t, VZ_GO_END_OF_LINE)
  step_kIfLine: VZ_IF_TEST(t, VZ_GO_LINE)
  step_kIfLineJump: VZ_IF_TEST_JUMP(t)
  step_kIfEqConst: VZ_IF_TEST(ApplyInfix(InfixOp::kEq, t, ip->k), VZ_GO_END_OF_LINE)
  step_kIfEqConstLine: VZ_IF_TEST(ApplyInfix(InfixOp::kEq, t, ip->k), VZ_GO_LINE)
  step_kIfEqConstLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kEq, t, ip->k))
  step_kIfEqGlobalConst: VZ_IF_TEST(ApplyInfix(InfixOp::kEq, globals[ip->var], ip->k), VZ_GO_END_OF_LINE)
  step_kIfEqGlobalConstLine: VZ_IF_TEST(ApplyInfix(InfixOp::kEq, globals[ip->var], ip->k), VZ_GO_LINE)
  step_kIfEqGlobalConstLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kEq, globals[ip->var], ip->k))
  step_kIfEqLocalConst: VZ_IF_TEST(ApplyInfix(InfixOp::kEq, locals[ip->var], ip->k), VZ_GO_END_OF_LINE)
  step_kIfEqLocalConstLine: VZ_IF_TEST(ApplyInfix(InfixOp::kEq, locals[ip->var], ip->k), VZ_GO_LINE)
  step_kIfEqLocalConstLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kEq, locals[ip->var], ip->k))
  step_kIfEqArrayGlobalConst: VZ_IF_ELEMENT(kEq, globals[ip->var], VZ_GO_END_OF_LINE)
  step_kIfEqArrayGlobalConstLine: VZ_IF_ELEMENT(kEq, globals[ip->var], VZ_GO_LINE)
  step_kIfEqArrayGlobalConstLineJump: VZ_IF_ELEMENT_JUMP(kEq, globals[ip->var])
  step_kIfEqArrayLocalConst: VZ_IF_ELEMENT(kEq, locals[ip->var], VZ_GO_END_OF_LINE)
  step_kIfEqArrayLocalConstLine: VZ_IF_ELEMENT(kEq, locals[ip->var], VZ_GO_LINE)
  step_kIfEqArrayLocalConstLineJump: VZ_IF_ELEMENT_JUMP(kEq, locals[ip->var])
  step_kIfNeConst: VZ_IF_TEST(ApplyInfix(InfixOp::kNe, t, ip->k), VZ_GO_END_OF_LINE)
  step_kIfNeConstLine: VZ_IF_TEST(ApplyInfix(InfixOp::kNe, t, ip->k), VZ_GO_LINE)
  step_kIfNeConstLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kNe, t, ip->k))
  step_kIfNeGlobalConst: VZ_IF_TEST(ApplyInfix(InfixOp::kNe, globals[ip->var], ip->k), VZ_GO_END_OF_LINE)
  step_kIfNeGlobalConstLine: VZ_IF_TEST(ApplyInfix(InfixOp::kNe, globals[ip->var], ip->k), VZ_GO_LINE)
  step_kIfNeGlobalConstLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kNe, globals[ip->var], ip->k))
  step_kIfNeLocalConst: VZ_IF_TEST(ApplyInfix(InfixOp::kNe, locals[ip->var], ip->k), VZ_GO_END_OF_LINE)
  step_kIfNeLocalConstLine: VZ_IF_TEST(ApplyInfix(InfixOp::kNe, locals[ip->var], ip->k), VZ_GO_LINE)
  step_kIfNeLocalConstLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kNe, locals[ip->var], ip->k))
  step_kIfNeArrayGlobalConst: VZ_IF_ELEMENT(kNe, globals[ip->var], VZ_GO_END_OF_LINE)
  step_kIfNeArrayGlobalConstLine: VZ_IF_ELEMENT(kNe, globals[ip->var], VZ_GO_LINE)
  step_kIfNeArrayGlobalConstLineJump: VZ_IF_ELEMENT_JUMP(kNe, globals[ip->var])
  step_kIfNeArrayLocalConst: VZ_IF_ELEMENT(kNe, locals[ip->var], VZ_GO_END_OF_LINE)
  step_kIfNeArrayLocalConstLine: VZ_IF_ELEMENT(kNe, locals[ip->var], VZ_GO_LINE)
  step_kIfNeArrayLocalConstLineJump: VZ_IF_ELEMENT_JUMP(kNe, locals[ip->var])
  step_kIfLtConst: VZ_IF_TEST(ApplyInfix(InfixOp::kLt, t, ip->k), VZ_GO_END_OF_LINE)
  step_kIfLtConstLine: VZ_IF_TEST(ApplyInfix(InfixOp::kLt, t, ip->k), VZ_GO_LINE)
  step_kIfLtConstLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kLt, t, ip->k))
  step_kIfLtGlobalConst: VZ_IF_TEST(ApplyInfix(InfixOp::kLt, globals[ip->var], ip->k), VZ_GO_END_OF_LINE)
  step_kIfLtGlobalConstLine: VZ_IF_TEST(ApplyInfix(InfixOp::kLt, globals[ip->var], ip->k), VZ_GO_LINE)
  step_kIfLtGlobalConstLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kLt, globals[ip->var], ip->k))
  step_kIfLtLocalConst: VZ_IF_TEST(ApplyInfix(InfixOp::kLt, locals[ip->var], ip->k), VZ_GO_END_OF_LINE)
  step_kIfLtLocalConstLine: VZ_IF_TEST(ApplyInfix(InfixOp::kLt, locals[ip->var], ip->k), VZ_GO_LINE)
  step_kIfLtLocalConstLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kLt, locals[ip->var], ip->k))
  step_kIfLtArrayGlobalConst: VZ_IF_ELEMENT(kLt, globals[ip->var], VZ_GO_END_OF_LINE)
  step_kIfLtArrayGlobalConstLine: VZ_IF_ELEMENT(kLt, globals[ip->var], VZ_GO_LINE)
  step_kIfLtArrayGlobalConstLineJump: VZ_IF_ELEMENT_JUMP(kLt, globals[ip->var])
  step_kIfLtArrayLocalConst: VZ_IF_ELEMENT(kLt, locals[ip->var], VZ_GO_END_OF_LINE)
  step_kIfLtArrayLocalConstLine: VZ_IF_ELEMENT(kLt, locals[ip->var], VZ_GO_LINE)
  step_kIfLtArrayLocalConstLineJump: VZ_IF_ELEMENT_JUMP(kLt, locals[ip->var])
  step_kIfLeConst: VZ_IF_TEST(ApplyInfix(InfixOp::kLe, t, ip->k), VZ_GO_END_OF_LINE)
  step_kIfLeConstLine: VZ_IF_TEST(ApplyInfix(InfixOp::kLe, t, ip->k), VZ_GO_LINE)
  step_kIfLeConstLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kLe, t, ip->k))
  step_kIfLeGlobalConst: VZ_IF_TEST(ApplyInfix(InfixOp::kLe, globals[ip->var], ip->k), VZ_GO_END_OF_LINE)
  step_kIfLeGlobalConstLine: VZ_IF_TEST(ApplyInfix(InfixOp::kLe, globals[ip->var], ip->k), VZ_GO_LINE)
  step_kIfLeGlobalConstLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kLe, globals[ip->var], ip->k))
  step_kIfLeLocalConst: VZ_IF_TEST(ApplyInfix(InfixOp::kLe, locals[ip->var], ip->k), VZ_GO_END_OF_LINE)
  step_kIfLeLocalConstLine: VZ_IF_TEST(ApplyInfix(InfixOp::kLe, locals[ip->var], ip->k), VZ_GO_LINE)
  step_kIfLeLocalConstLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kLe, locals[ip->var], ip->k))
  step_kIfLeArrayGlobalConst: VZ_IF_ELEMENT(kLe, globals[ip->var], VZ_GO_END_OF_LINE)
  step_kIfLeArrayGlobalConstLine: VZ_IF_ELEMENT(kLe, globals[ip->var], VZ_GO_LINE)
  step_kIfLeArrayGlobalConstLineJump: VZ_IF_ELEMENT_JUMP(kLe, globals[ip->var])
  step_kIfLeArrayLocalConst: VZ_IF_ELEMENT(kLe, locals[ip->var], VZ_GO_END_OF_LINE)
  step_kIfLeArrayLocalConstLine: VZ_IF_ELEMENT(kLe, locals[ip->var], VZ_GO_LINE)
  step_kIfLeArrayLocalConstLineJump: VZ_IF_ELEMENT_JUMP(kLe, locals[ip->var])
  step_kIfGtConst: VZ_IF_TEST(ApplyInfix(InfixOp::kGt, t, ip->k), VZ_GO_END_OF_LINE)
  step_kIfGtConstLine: VZ_IF_TEST(ApplyInfix(InfixOp::kGt, t, ip->k), VZ_GO_LINE)
  step_kIfGtConstLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kGt, t, ip->k))
  step_kIfGtGlobalConst: VZ_IF_TEST(ApplyInfix(InfixOp::kGt, globals[ip->var], ip->k), VZ_GO_END_OF_LINE)
  step_kIfGtGlobalConstLine: VZ_IF_TEST(ApplyInfix(InfixOp::kGt, globals[ip->var], ip->k), VZ_GO_LINE)
  step_kIfGtGlobalConstLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kGt, globals[ip->var], ip->k))
  step_kIfGtLocalConst: VZ_IF_TEST(ApplyInfix(InfixOp::kGt, locals[ip->var], ip->k), VZ_GO_END_OF_LINE)
  step_kIfGtLocalConstLine: VZ_IF_TEST(ApplyInfix(InfixOp::kGt, locals[ip->var], ip->k), VZ_GO_LINE)
  step_kIfGtLocalConstLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kGt, locals[ip->var], ip->k))
  step_kIfGtArrayGlobalConst: VZ_IF_ELEMENT(kGt, globals[ip->var], VZ_GO_END_OF_LINE)
  step_kIfGtArrayGlobalConstLine: VZ_IF_ELEMENT(kGt, globals[ip->var], VZ_GO_LINE)
  step_kIfGtArrayGlobalConstLineJump: VZ_IF_ELEMENT_JUMP(kGt, globals[ip->var])
  step_kIfGtArrayLocalConst: VZ_IF_ELEMENT(kGt, locals[ip->var], VZ_GO_END_OF_LINE)
  step_kIfGtArrayLocalConstLine: VZ_IF_ELEMENT(kGt, locals[ip->var], VZ_GO_LINE)
  step_kIfGtArrayLocalConstLineJump: VZ_IF_ELEMENT_JUMP(kGt, locals[ip->var])
  step_kIfGeConst: VZ_IF_TEST(ApplyInfix(InfixOp::kGe, t, ip->k), VZ_GO_END_OF_LINE)
  step_kIfGeConstLine: VZ_IF_TEST(ApplyInfix(InfixOp::kGe, t, ip->k), VZ_GO_LINE)
  step_kIfGeConstLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kGe, t, ip->k))
  step_kIfGeGlobalConst: VZ_IF_TEST(ApplyInfix(InfixOp::kGe, globals[ip->var], ip->k), VZ_GO_END_OF_LINE)
  step_kIfGeGlobalConstLine: VZ_IF_TEST(ApplyInfix(InfixOp::kGe, globals[ip->var], ip->k), VZ_GO_LINE)
  step_kIfGeGlobalConstLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kGe, globals[ip->var], ip->k))
  step_kIfGeLocalConst: VZ_IF_TEST(ApplyInfix(InfixOp::kGe, locals[ip->var], ip->k), VZ_GO_END_OF_LINE)
  step_kIfGeLocalConstLine: VZ_IF_TEST(ApplyInfix(InfixOp::kGe, locals[ip->var], ip->k), VZ_GO_LINE)
  step_kIfGeLocalConstLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kGe, locals[ip->var], ip->k))
  step_kIfGeArrayGlobalConst: VZ_IF_ELEMENT(kGe, globals[ip->var], VZ_GO_END_OF_LINE)
  step_kIfGeArrayGlobalConstLine: VZ_IF_ELEMENT(kGe, globals[ip->var], VZ_GO_LINE)
  step_kIfGeArrayGlobalConstLineJump: VZ_IF_ELEMENT_JUMP(kGe, globals[ip->var])
  step_kIfGeArrayLocalConst: VZ_IF_ELEMENT(kGe, locals[ip->var], VZ_GO_END_OF_LINE)
  step_kIfGeArrayLocalConstLine: VZ_IF_ELEMENT(kGe, locals[ip->var], VZ_GO_LINE)
  step_kIfGeArrayLocalConstLineJump: VZ_IF_ELEMENT_JUMP(kGe, locals[ip->var])
  step_kIfEqGlobalGlobal: VZ_IF_TEST(ApplyInfix(InfixOp::kEq, globals[ip->var], globals[ip->k]), VZ_GO_END_OF_LINE)
  step_kIfEqGlobalGlobalLine: VZ_IF_TEST(ApplyInfix(InfixOp::kEq, globals[ip->var], globals[ip->k]), VZ_GO_LINE)
  step_kIfEqGlobalGlobalLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kEq, globals[ip->var], globals[ip->k]))
  step_kIfEqGlobalLocal: VZ_IF_TEST(ApplyInfix(InfixOp::kEq, globals[ip->var], locals[ip->k]), VZ_GO_END_OF_LINE)
  step_kIfEqGlobalLocalLine: VZ_IF_TEST(ApplyInfix(InfixOp::kEq, globals[ip->var], locals[ip->k]), VZ_GO_LINE)
  step_kIfEqGlobalLocalLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kEq, globals[ip->var], locals[ip->k]))
  step_kIfEqLocalGlobal: VZ_IF_TEST(ApplyInfix(InfixOp::kEq, locals[ip->var], globals[ip->k]), VZ_GO_END_OF_LINE)
  step_kIfEqLocalGlobalLine: VZ_IF_TEST(ApplyInfix(InfixOp::kEq, locals[ip->var], globals[ip->k]), VZ_GO_LINE)
  step_kIfEqLocalGlobalLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kEq, locals[ip->var], globals[ip->k]))
  step_kIfEqLocalLocal: VZ_IF_TEST(ApplyInfix(InfixOp::kEq, locals[ip->var], locals[ip->k]), VZ_GO_END_OF_LINE)
  step_kIfEqLocalLocalLine: VZ_IF_TEST(ApplyInfix(InfixOp::kEq, locals[ip->var], locals[ip->k]), VZ_GO_LINE)
  step_kIfEqLocalLocalLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kEq, locals[ip->var], locals[ip->k]))
  step_kIfNeGlobalGlobal: VZ_IF_TEST(ApplyInfix(InfixOp::kNe, globals[ip->var], globals[ip->k]), VZ_GO_END_OF_LINE)
  step_kIfNeGlobalGlobalLine: VZ_IF_TEST(ApplyInfix(InfixOp::kNe, globals[ip->var], globals[ip->k]), VZ_GO_LINE)
  step_kIfNeGlobalGlobalLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kNe, globals[ip->var], globals[ip->k]))
  step_kIfNeGlobalLocal: VZ_IF_TEST(ApplyInfix(InfixOp::kNe, globals[ip->var], locals[ip->k]), VZ_GO_END_OF_LINE)
  step_kIfNeGlobalLocalLine: VZ_IF_TEST(ApplyInfix(InfixOp::kNe, globals[ip->var], locals[ip->k]), VZ_GO_LINE)
  step_kIfNeGlobalLocalLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kNe, globals[ip->var], locals[ip->k]))
  step_kIfNeLocalGlobal: VZ_IF_TEST(ApplyInfix(InfixOp::kNe, locals[ip->var], globals[ip->k]), VZ_GO_END_OF_LINE)
  step_kIfNeLocalGlobalLine: VZ_IF_TEST(ApplyInfix(InfixOp::kNe, locals[ip->var], globals[ip->k]), VZ_GO_LINE)
  step_kIfNeLocalGlobalLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kNe, locals[ip->var], globals[ip->k]))
  step_kIfNeLocalLocal: VZ_IF_TEST(ApplyInfix(InfixOp::kNe, locals[ip->var], locals[ip->k]), VZ_GO_END_OF_LINE)
  step_kIfNeLocalLocalLine: VZ_IF_TEST(ApplyInfix(InfixOp::kNe, locals[ip->var], locals[ip->k]), VZ_GO_LINE)
  step_kIfNeLocalLocalLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kNe, locals[ip->var], locals[ip->k]))
  step_kIfLtGlobalGlobal: VZ_IF_TEST(ApplyInfix(InfixOp::kLt, globals[ip->var], globals[ip->k]), VZ_GO_END_OF_LINE)
  step_kIfLtGlobalGlobalLine: VZ_IF_TEST(ApplyInfix(InfixOp::kLt, globals[ip->var], globals[ip->k]), VZ_GO_LINE)
  step_kIfLtGlobalGlobalLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kLt, globals[ip->var], globals[ip->k]))
  step_kIfLtGlobalLocal: VZ_IF_TEST(ApplyInfix(InfixOp::kLt, globals[ip->var], locals[ip->k]), VZ_GO_END_OF_LINE)
  step_kIfLtGlobalLocalLine: VZ_IF_TEST(ApplyInfix(InfixOp::kLt, globals[ip->var], locals[ip->k]), VZ_GO_LINE)
  step_kIfLtGlobalLocalLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kLt, globals[ip->var], locals[ip->k]))
  step_kIfLtLocalGlobal: VZ_IF_TEST(ApplyInfix(InfixOp::kLt, locals[ip->var], globals[ip->k]), VZ_GO_END_OF_LINE)
  step_kIfLtLocalGlobalLine: VZ_IF_TEST(ApplyInfix(InfixOp::kLt, locals[ip->var], globals[ip->k]), VZ_GO_LINE)
  step_kIfLtLocalGlobalLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kLt, locals[ip->var], globals[ip->k]))
  step_kIfLtLocalLocal: VZ_IF_TEST(ApplyInfix(InfixOp::kLt, locals[ip->var], locals[ip->k]), VZ_GO_END_OF_LINE)
  step_kIfLtLocalLocalLine: VZ_IF_TEST(ApplyInfix(InfixOp::kLt, locals[ip->var], locals[ip->k]), VZ_GO_LINE)
  step_kIfLtLocalLocalLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kLt, locals[ip->var], locals[ip->k]))
  step_kIfLeGlobalGlobal: VZ_IF_TEST(ApplyInfix(InfixOp::kLe, globals[ip->var], globals[ip->k]), VZ_GO_END_OF_LINE)
  step_kIfLeGlobalGlobalLine: VZ_IF_TEST(ApplyInfix(InfixOp::kLe, globals[ip->var], globals[ip->k]), VZ_GO_LINE)
  step_kIfLeGlobalGlobalLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kLe, globals[ip->var], globals[ip->k]))
  step_kIfLeGlobalLocal: VZ_IF_TEST(ApplyInfix(InfixOp::kLe, globals[ip->var], locals[ip->k]), VZ_GO_END_OF_LINE)
  step_kIfLeGlobalLocalLine: VZ_IF_TEST(ApplyInfix(InfixOp::kLe, globals[ip->var], locals[ip->k]), VZ_GO_LINE)
  step_kIfLeGlobalLocalLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kLe, globals[ip->var], locals[ip->k]))
  step_kIfLeLocalGlobal: VZ_IF_TEST(ApplyInfix(InfixOp::kLe, locals[ip->var], globals[ip->k]), VZ_GO_END_OF_LINE)
  step_kIfLeLocalGlobalLine: VZ_IF_TEST(ApplyInfix(InfixOp::kLe, locals[ip->var], globals[ip->k]), VZ_GO_LINE)
  step_kIfLeLocalGlobalLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kLe, locals[ip->var], globals[ip->k]))
  step_kIfLeLocalLocal: VZ_IF_TEST(ApplyInfix(InfixOp::kLe, locals[ip->var], locals[ip->k]), VZ_GO_END_OF_LINE)
  step_kIfLeLocalLocalLine: VZ_IF_TEST(ApplyInfix(InfixOp::kLe, locals[ip->var], locals[ip->k]), VZ_GO_LINE)
  step_kIfLeLocalLocalLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kLe, locals[ip->var], locals[ip->k]))
  step_kIfGtGlobalGlobal: VZ_IF_TEST(ApplyInfix(InfixOp::kGt, globals[ip->var], globals[ip->k]), VZ_GO_END_OF_LINE)
  step_kIfGtGlobalGlobalLine: VZ_IF_TEST(ApplyInfix(InfixOp::kGt, globals[ip->var], globals[ip->k]), VZ_GO_LINE)
  step_kIfGtGlobalGlobalLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kGt, globals[ip->var], globals[ip->k]))
  step_kIfGtGlobalLocal: VZ_IF_TEST(ApplyInfix(InfixOp::kGt, globals[ip->var], locals[ip->k]), VZ_GO_END_OF_LINE)
  step_kIfGtGlobalLocalLine: VZ_IF_TEST(ApplyInfix(InfixOp::kGt, globals[ip->var], locals[ip->k]), VZ_GO_LINE)
  step_kIfGtGlobalLocalLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kGt, globals[ip->var], locals[ip->k]))
  step_kIfGtLocalGlobal: VZ_IF_TEST(ApplyInfix(InfixOp::kGt, locals[ip->var], globals[ip->k]), VZ_GO_END_OF_LINE)
  step_kIfGtLocalGlobalLine: VZ_IF_TEST(ApplyInfix(InfixOp::kGt, locals[ip->var], globals[ip->k]), VZ_GO_LINE)
  step_kIfGtLocalGlobalLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kGt, locals[ip->var], globals[ip->k]))
  step_kIfGtLocalLocal: VZ_IF_TEST(ApplyInfix(InfixOp::kGt, locals[ip->var], locals[ip->k]), VZ_GO_END_OF_LINE)
  step_kIfGtLocalLocalLine: VZ_IF_TEST(ApplyInfix(InfixOp::kGt, locals[ip->var], locals[ip->k]), VZ_GO_LINE)
  step_kIfGtLocalLocalLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kGt, locals[ip->var], locals[ip->k]))
  step_kIfGeGlobalGlobal: VZ_IF_TEST(ApplyInfix(InfixOp::kGe, globals[ip->var], globals[ip->k]), VZ_GO_END_OF_LINE)
  step_kIfGeGlobalGlobalLine: VZ_IF_TEST(ApplyInfix(InfixOp::kGe, globals[ip->var], globals[ip->k]), VZ_GO_LINE)
  step_kIfGeGlobalGlobalLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kGe, globals[ip->var], globals[ip->k]))
  step_kIfGeGlobalLocal: VZ_IF_TEST(ApplyInfix(InfixOp::kGe, globals[ip->var], locals[ip->k]), VZ_GO_END_OF_LINE)
  step_kIfGeGlobalLocalLine: VZ_IF_TEST(ApplyInfix(InfixOp::kGe, globals[ip->var], locals[ip->k]), VZ_GO_LINE)
  step_kIfGeGlobalLocalLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kGe, globals[ip->var], locals[ip->k]))
  step_kIfGeLocalGlobal: VZ_IF_TEST(ApplyInfix(InfixOp::kGe, locals[ip->var], globals[ip->k]), VZ_GO_END_OF_LINE)
  step_kIfGeLocalGlobalLine: VZ_IF_TEST(ApplyInfix(InfixOp::kGe, locals[ip->var], globals[ip->k]), VZ_GO_LINE)
  step_kIfGeLocalGlobalLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kGe, locals[ip->var], globals[ip->k]))
  step_kIfGeLocalLocal: VZ_IF_TEST(ApplyInfix(InfixOp::kGe, locals[ip->var], locals[ip->k]), VZ_GO_END_OF_LINE)
  step_kIfGeLocalLocalLine: VZ_IF_TEST(ApplyInfix(InfixOp::kGe, locals[ip->var], locals[ip->k]), VZ_GO_LINE)
  step_kIfGeLocalLocalLineJump: VZ_IF_TEST_JUMP(ApplyInfix(InfixOp::kGe, locals[ip->var], locals[ip->k]))
  step_kGoto: VZ_BODY_kGoto(VZ_GO)
  step_kGotoSame: VZ_BODY_kGoto(VZ_GO_SAME)
  step_kGotoLine: VZ_BODY_kGoto(VZ_GO_LINE)
  step_kGosub: VZ_BODY_kGosub(VZ_GO)
  step_kGosubSame: VZ_BODY_kGosub(VZ_GO_SAME)
  step_kGosubLine: VZ_BODY_kGosub(VZ_GO_LINE)
  step_kReturn: {
    ControlFrame* frame = control_.PopTopGosub();
    if (frame == nullptr) [[unlikely]] {
      frame = PopGosubFrame(); // through for frames, or none to return from
      if (frame == nullptr) VZ_STOP
    }
    locals = control_.Locals().value.data();
    VZ_GO_FRAME(frame)
  }
  step_kForGlobal:
  step_kForLocal: {
    const int step = t;
    const int limit = *--sp;
    const int start = *--sp;
    std::int16_t* const variable = (ip->code == StepCode::kForGlobal ? globals : locals) + ip->var;
    if (!EnterForLoop(variable, variable, 0, start, limit, step, program + static_cast<std::uint16_t>(ip->k), ip->go))
      VZ_STOP
    VZ_GO(ip->go)
  }
  step_kNext: {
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
  next_end_test: {
    ControlFrame* const frame = &control_.InnermostForOrNone();
    if (ControlStack::IsNoFor(*frame)) {
      ReportError(Error::NextWithoutFor);
      VZ_STOP
    }
    void* target = frame->loopVariable;
    int value;
    if (frame->IsElementLoop()) {
      target = element(frame->arrayIndex); // the element where the array stands now
      if (target == nullptr) VZ_STOP
      value = LoadValue(target);
    } else {
      // The end, or a sum that wraps round: the value before the step found
      // again from the stepped one.
      value = static_cast<std::int16_t>(frame->loopVariable[0] - frame->step);
    }
    int stored;
    const bool again = NextGoesRound(value, frame->limit, frame->step, stored);
    StoreValue(target, stored);
    if (!again) {
      control_.PopFor();
      VZ_GO(ip->go)
    }
    VZ_GO_FRAME(frame)
  }
  step_kPset: VZ_BODY_kPset(VZ_GO)
  step_kPsetSame: VZ_BODY_kPset(VZ_GO_SAME)
  step_kPsetLine: VZ_BODY_kPset(VZ_GO_LINE)
  step_kPsetGlobalGlobal: VZ_BODY_kPsetGlobalGlobal(VZ_GO)
  step_kPsetGlobalGlobalSame: VZ_BODY_kPsetGlobalGlobal(VZ_GO_SAME)
  step_kPsetGlobalGlobalLine: VZ_BODY_kPsetGlobalGlobal(VZ_GO_LINE)
  step_kPsetGlobalLocal: VZ_BODY_kPsetGlobalLocal(VZ_GO)
  step_kPsetGlobalLocalSame: VZ_BODY_kPsetGlobalLocal(VZ_GO_SAME)
  step_kPsetGlobalLocalLine: VZ_BODY_kPsetGlobalLocal(VZ_GO_LINE)
  step_kPsetLocalGlobal: VZ_BODY_kPsetLocalGlobal(VZ_GO)
  step_kPsetLocalGlobalSame: VZ_BODY_kPsetLocalGlobal(VZ_GO_SAME)
  step_kPsetLocalGlobalLine: VZ_BODY_kPsetLocalGlobal(VZ_GO_LINE)
  step_kPsetLocalLocal: VZ_BODY_kPsetLocalLocal(VZ_GO)
  step_kPsetLocalLocalSame: VZ_BODY_kPsetLocalLocal(VZ_GO_SAME)
  step_kPsetLocalLocalLine: VZ_BODY_kPsetLocalLocal(VZ_GO_LINE)
  step_kPrint: VZ_BODY_kPrint(VZ_GO)
  step_kPrintSame: VZ_BODY_kPrint(VZ_GO_SAME)
  step_kPrintLine: VZ_BODY_kPrint(VZ_GO_LINE)
  step_kContinue: VZ_BODY_kContinue(VZ_GO)
  step_kContinueSame: VZ_BODY_kContinue(VZ_GO_SAME)
  step_kContinueLine: VZ_BODY_kContinue(VZ_GO_LINE)
  // A frame's slow or unresolved landing (a return's frame is popped, its slot
  // intact): the statement loop takes a slow one over.
  resume_other: {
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
  step_kCall: {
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
      const Landing landing = compiler_.LandingFrom(end);
      VZ_CODE_GREW(index)
      StepOp& self = statementCache_.OpAt(index);
      self.k = static_cast<std::int16_t>(static_cast<std::uint16_t>(end));
      self.go = landing;
    }
    VZ_GO(ip->go)
  }
  }
  // clang-format on
#undef VZ_CODE_GREW
#undef VZ_GO
#undef VZ_GO_SAME
#undef VZ_GO_LINE
#undef VZ_GO_END_OF_LINE
#undef VZ_GO_FRAME
#undef VZ_ATTENTION_CHECK
#undef VZ_ATTENTION_CHECK_SAME
#undef VZ_ATTENTION_CHECK_LINE
#undef VZ_ON
#undef VZ_DISPATCH
#undef VZ_TRUE_PATH
#undef VZ_DIVISOR_CHECK
#undef VZ_STOP
#undef VZ_SET_ELEMENT_CYCLE
#undef VZ_INC_BY
#undef VZ_BODY_kIncGlobalByGlobal
#undef VZ_BODY_kIncGlobalByLocal
#undef VZ_BODY_kIncLocalByGlobal
#undef VZ_BODY_kIncLocalByLocal
#undef VZ_LOAD_ELEMENT
#undef VZ_INFIX_OPERAND
#undef VZ_INFIX_STACK
#undef VZ_INFIX_OF
#undef VZ_PUSH_INFIX_OF
#undef VZ_COMBINED
#undef VZ_ARRAY_REF
#undef VZ_BODY_kStoreGlobal
#undef VZ_BODY_kStoreLocal
#undef VZ_BODY_kSetGlobal
#undef VZ_BODY_kSetLocal
#undef VZ_BODY_kIncGlobal
#undef VZ_BODY_kIncLocal
#undef VZ_BODY_kStoreArray
#undef VZ_SET_ELEMENT
#undef VZ_BODY_kSetArrayGlobal
#undef VZ_BODY_kSetArrayLocal
#undef VZ_BODY_kGoto
#undef VZ_BODY_kGosub
#undef VZ_BODY_kContinue
#undef VZ_BODY_kPset
#undef VZ_PSET_OF
#undef VZ_BODY_kPsetGlobalGlobal
#undef VZ_BODY_kPsetGlobalLocal
#undef VZ_BODY_kPsetLocalGlobal
#undef VZ_BODY_kPsetLocalLocal
#undef VZ_BODY_kPrint
#undef VZ_IF_TEST
#undef VZ_IF_ELEMENT
#undef VZ_IF_TEST_JUMP
#undef VZ_IF_ELEMENT_JUMP
#undef VZ_SET_ELEMENT_NEXT
}

} // namespace vz
