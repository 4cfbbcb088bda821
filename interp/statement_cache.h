// Statements of the stored program, compiled into steps of a compact code: one
// vector of operations, numbered densely as statements are first compiled. It only
// speeds execution up and never changes what happens:
//  - the steps of a statement do exactly what reading its token bytes does, and
//    leave the interpreter in the same state: the same values, the same frames, the
//    same first error, execution going on at the same byte;
//  - a statement is only compiled into operations where its reading cannot depend
//    on values: an assignment, if, pset or for over a variable whose expressions
//    all compile, a goto or gosub to a constant line that exists, return, next,
//    comments, and a print of literals, lone variables, ; and , (each literal's
//    units decoded once into the print table). Every other statement runs by its
//    own routine (a call step), which keeps where it last went on;
//  - each statement's last operation names the step it goes on at (a landing), so
//    running code never looks a byte offset up; only an entry (the first statement
//    run, a return or next whose frame was pushed by a routine, a call step ending
//    somewhere new) finds its step through the map of statement starts;
//  - any change of the stored program discards every step (and the frames that
//    keep landings with it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "interp/code_landing.h"
#include "interp/operators.h"
#include "interp/print_text.h"
#include "interp/zeroed_table.h"
#include "platform/limits.h"

namespace vz {

// The relational operators that an if tests against a constant in one operation:
// the comparisons of the operator table.
#define VZ_RELATIONAL_OPERATORS(X) X(kEq) X(kNe) X(kLt) X(kLe) X(kGt) X(kGe)
#define VZ_RELATIONAL_CHECK(name) static_assert(kInfixOperators[static_cast<int>(InfixOp::name)].level == 2);
VZ_RELATIONAL_OPERATORS(VZ_RELATIONAL_CHECK)
#undef VZ_RELATIONAL_CHECK
static_assert(
    [] {
      int comparisons = 0;
      for (const InfixOperator& o : kInfixOperators) comparisons += o.level == 2;
#define VZ_RELATIONAL_COUNT(name) --comparisons;
      VZ_RELATIONAL_OPERATORS(VZ_RELATIONAL_COUNT)
#undef VZ_RELATIONAL_COUNT
      return comparisons == 0;
    }(),
    "every comparison of the operator table has its if test");

// The operations. An expression keeps its top value in the step loop's register t
// and the values below it on a small stack; an operation names where its operand
// comes from (Stack, Const k, Global or Local variable number var).
// The operations that are not per operator, in three runs: those before the infix
// operations, those between them and the if tests, and those after.
#define VZ_STEP_EXPRESSION_CODES(X)                                                                                \
  X(kLoadConst)                                                                                                    \
  X(kLoadGlobal)                                                                                                   \
  X(kLoadLocal)                                                                                                    \
  X(kPushConst) /* push t, then t = the operand */                                                                 \
  X(kPushGlobal)                                                                                                   \
  X(kPushLocal) X(kLoadArrayGlobal)                                       /* t = @(variable), its bound checked */ \
      X(kLoadArrayLocal) X(kPushArrayGlobal) X(kPushArrayLocal) X(kArray) /* t = @(t) */                           \
      X(kNeg) X(kNot) X(kAbs)
// Statements. Each ends with a move to the landing `go`.
#define VZ_STEP_STATEMENT_CODES(X)                                   \
  X(kStoreGlobal) /* variable = t */                                 \
  X(kStoreLocal)                                                     \
  X(kSetGlobal) /* variable = k */                                   \
  X(kSetLocal)                                                       \
  X(kIncGlobal) /* variable = variable + k */                        \
  X(kIncLocal)                                                       \
  X(kArrayRef)       /* checks the bound of index t and pushes it */ \
  X(kArrayRefGlobal) /* the same for the index in a variable */      \
  X(kArrayRefLocal)                                                  \
  X(kStoreArray)     /* pops an index, @(index) = t */               \
  X(kSetArrayGlobal) /* @(variable) = k, the bound checked */        \
  X(kSetArrayLocal)                                                  \
  X(kSetArrayGlobalNext) /* the same, then the next it lands on */   \
  X(kSetArrayLocalNext)                                              \
  X(kIf) /* t = 0: go; else on at the next operation */
// After the if tests (not (x relop k): go).
#define VZ_STEP_JUMP_CODES(X)                                                              \
  X(kGoto)                                                                                 \
  X(kGosub) /* pushes a frame resuming at byte k, whose landing is the next operation's */ \
  X(kReturn)                                                                               \
  X(kForGlobal) /* pops limit and start (step is t), pushes a frame resuming at byte k */  \
  X(kForLocal)                                                                             \
  X(kNext)             /* go: where the finished loop goes on */                           \
  X(kPset)             /* pops x; y is t */                                                \
  X(kPsetGlobalGlobal) /* x and y in variables: var (x) and k (y) */                       \
  X(kPsetGlobalLocal)                                                                      \
  X(kPsetLocalGlobal)                                                                      \
  X(kPsetLocalLocal)                                                                       \
  X(kPrint)            /* the print of form k (16 bits unsigned) of the print table */    \
  X(kContinue) /* only the move to go (a comment, a gosub's return landing) */             \
      X(kCall) /* the statement's own routine; k and go: where it last ended, its landing */

// The pairs of operations fused as t = t outer (variable inner k): a sum or
// difference of products and quotients (a+i*3, a-i/7).
#define VZ_COMBINED_OPERATIONS(X) X(kAdd, kMul) X(kAdd, kDiv) X(kSub, kMul) X(kSub, kDiv)

// Every operation, in the order of StepCode, for a table per operation: X(name).
#define VZ_STEP_INFIX_EACH(name, first, second, level)                                               \
  VZ_STEP_EACH(name##Stack)                                                                          \
  VZ_STEP_EACH(name##Const)                                                                          \
  VZ_STEP_EACH(name##Global)                                                                         \
  VZ_STEP_EACH(name##Local)                                                                          \
  VZ_STEP_EACH(name##GlobalConst) VZ_STEP_EACH(name##LocalConst) VZ_STEP_EACH(name##PushGlobalConst) \
      VZ_STEP_EACH(name##PushLocalConst)
#define VZ_STEP_COMBINED_EACH(outer, inner) \
  VZ_STEP_EACH(outer##inner##GlobalConst) VZ_STEP_EACH(outer##inner##LocalConst)
#define VZ_STEP_IF_EACH(name)                                                   \
  VZ_STEP_EACH(kIf##name##Const)                                                \
  VZ_STEP_EACH(kIf##name##GlobalConst)                                          \
  VZ_STEP_EACH(kIf##name##LocalConst) VZ_STEP_EACH(kIf##name##ArrayGlobalConst) \
      VZ_STEP_EACH(kIf##name##ArrayLocalConst)
// The statements whose landing is fixed when they are compiled, each with two
// forms that know its kind: name##Same lands on a statement of the same line,
// name##Line enters a line (kEnter or kNextLine). The plain form takes any landing.
#define VZ_STEP_LANDED_CODES(X)                                                                                      \
  X(kStoreGlobal)                                                                                                    \
  X(kStoreLocal)                                                                                                     \
  X(kSetGlobal) X(kSetLocal) X(kIncGlobal) X(kIncLocal) X(kStoreArray) X(kSetArrayGlobal) X(kSetArrayLocal) X(kGoto) \
      X(kGosub) X(kContinue) X(kPset) X(kPsetGlobalGlobal) X(kPsetGlobalLocal) X(kPsetLocalGlobal) X(kPsetLocalLocal) \
          X(kPrint)
#define VZ_STEP_LANDED_EACH(name) VZ_STEP_EACH(name##Same) VZ_STEP_EACH(name##Line)
// The if tests, whose false path lands at the end of their line: each with a form
// name##Line that knows it enters the next line (the plain form takes a slow
// landing, at the end of the program or before a line of nothing but separators).
#define VZ_STEP_IF_FORMS(X, name) \
  X(kIf##name##Const)             \
  X(kIf##name##GlobalConst) X(kIf##name##LocalConst) X(kIf##name##ArrayGlobalConst) X(kIf##name##ArrayLocalConst)
#define VZ_STEP_IF_LINE(name) VZ_STEP_EACH(name##Line)
#define VZ_STEP_IF_LINE_EACH(name) VZ_STEP_IF_FORMS(VZ_STEP_IF_LINE, name)
// Of each form ##Line, one ##LineJump for an if whose then is followed by a line
// number: its true path takes the jump after it (entering its line) at once.
#define VZ_STEP_IF_LINE_JUMP(name) VZ_STEP_EACH(name##LineJump)
#define VZ_STEP_IF_LINE_JUMP_EACH(name) VZ_STEP_IF_FORMS(VZ_STEP_IF_LINE_JUMP, name)
// With VZ_STEP_EACH(name) defined: it for every operation.
#define VZ_STEP_CODES_EACH                      \
  VZ_STEP_EXPRESSION_CODES(VZ_STEP_EACH)        \
  VZ_INFIX_OPERATORS(VZ_STEP_INFIX_EACH)        \
  VZ_COMBINED_OPERATIONS(VZ_STEP_COMBINED_EACH) \
  VZ_STEP_STATEMENT_CODES(VZ_STEP_EACH)         \
  VZ_RELATIONAL_OPERATORS(VZ_STEP_IF_EACH)      \
  VZ_STEP_JUMP_CODES(VZ_STEP_EACH)              \
  VZ_STEP_LANDED_CODES(VZ_STEP_LANDED_EACH)     \
  VZ_STEP_EACH(kIfLine)                         \
  VZ_RELATIONAL_OPERATORS(VZ_STEP_IF_LINE_EACH) \
  VZ_STEP_EACH(kIfLineJump)                     \
  VZ_RELATIONAL_OPERATORS(VZ_STEP_IF_LINE_JUMP_EACH)

// Of each infix operator: name##Stack, ##Const, ##Global, ##Local (t = t op the
// operand), ##GlobalConst, ##LocalConst (t = variable op k), ##PushGlobalConst,
// ##PushLocalConst (push t, then t = variable op k). Of each combined pair:
// outer##inner##GlobalConst and ##LocalConst. Of each relational one:
// kIf##name##Const (t relop k), ##GlobalConst and ##LocalConst (variable relop k),
// ##ArrayGlobalConst and ##ArrayLocalConst (@(variable) relop k, its bound checked).
enum class StepCode : std::uint16_t {
#define VZ_STEP_EACH(name) name,
  VZ_STEP_CODES_EACH
#undef VZ_STEP_EACH
};
inline constexpr std::size_t kStepCodeCount = [] {
  std::size_t count = 0;
#define VZ_STEP_EACH(name) ++count;
  VZ_STEP_CODES_EACH
#undef VZ_STEP_EACH
  return count;
}();

static_assert(kStepCodeCount <= 0x10000, "a step code is 16 bits");

// The form of a landed statement that knows its landing's kind; the plain form
// for a kind that neither knows (a slow landing, one still unresolved).
constexpr StepCode LandedForm(StepCode code, CodeLanding::Kind kind) {
  using Kind = CodeLanding::Kind;
  switch (code) {
#define VZ_LANDED_FORM(name) \
  case StepCode::name:       \
    return kind == Kind::kStatement ? StepCode::name##Same : kind < Kind::kStatement ? StepCode::name##Line : code;
    VZ_STEP_LANDED_CODES(VZ_LANDED_FORM)
#undef VZ_LANDED_FORM
#define VZ_IF_LINE_FORM(name) \
  case StepCode::name:        \
    return kind < Kind::kStatement ? StepCode::name##Line : code;
#define VZ_IF_LINE_FORMS(name) VZ_STEP_IF_FORMS(VZ_IF_LINE_FORM, name)
    VZ_IF_LINE_FORM(kIf)
    VZ_RELATIONAL_OPERATORS(VZ_IF_LINE_FORMS)
#undef VZ_IF_LINE_FORMS
#undef VZ_IF_LINE_FORM
  default: return code;
  }
}

// The form ##LineJump of an if test's form ##Line (for an if whose true path is
// the jump after it, which enters its line); any other form as it is.
constexpr StepCode IfJumpForm(StepCode code) {
  switch (code) {
#define VZ_IF_JUMP_FORM(name) \
  case StepCode::name##Line:  \
    return StepCode::name##LineJump;
#define VZ_IF_JUMP_FORMS(name) VZ_STEP_IF_FORMS(VZ_IF_JUMP_FORM, name)
    VZ_IF_JUMP_FORM(kIf)
    VZ_RELATIONAL_OPERATORS(VZ_IF_JUMP_FORMS)
#undef VZ_IF_JUMP_FORMS
#undef VZ_IF_JUMP_FORM
  default: return code;
  }
}

struct StepOp {
  constexpr explicit StepOp(StepCode c = StepCode::kContinue) : code(c) {}
  const void* label = nullptr; // where the step loop runs it (set by Thread)
  StepCode code;
  std::uint8_t var = 0;    // variable number
  std::uint16_t where = 0; // offset of the statement this operation belongs to
  std::int16_t k = 0;      // constant, or a byte offset taken as 16 bits unsigned
  CodeLanding go;          // statements: where execution goes on
};

class StatementCache {
public:
  // Flags of a landing while it is compiled and at run time.
  static constexpr std::uint8_t kPendingTarget = 1;   // target is still the statement's offset
  static constexpr std::uint8_t kTrueIsStatement = 2; // an if's true path starts a statement

  // The code. It grows as statements are compiled, so pointers into it are only
  // good until the next compilation.
  const StepOp* Code() const { return code_.data(); }
  StepOp& OpAt(std::uint32_t index) { return code_[index]; }
  std::uint32_t Size() const { return static_cast<std::uint32_t>(code_.size()); }
  // A landing names its step by byte offset in the code, so that the step loop
  // finds it by one addition.
  static constexpr std::uint32_t LandingTarget(std::uint32_t index) {
    return index * static_cast<std::uint32_t>(sizeof(StepOp));
  }
  static const StepOp* StepAt(const StepOp* code, std::uint32_t target) {
    return reinterpret_cast<const StepOp*>(reinterpret_cast<const char*>(code) + target);
  }

  // The step of the statement starting at `offset`; 0 when not compiled yet (step
  // 0 is never a statement's).
  std::uint32_t StatementAt(std::size_t offset) const { return starts_[offset]; }
  void SetStatement(std::size_t offset, std::uint32_t index) {
    if (offset >= usedEnd_) usedEnd_ = offset + 1;
    starts_[offset] = index;
  }

  // Appends an operation; one whose landing names a statement not yet compiled is
  // remembered so that FixTargets completes it, and that statement is queued.
  std::uint32_t Append(const StepOp& op) {
    if (code_.empty()) code_.push_back(StepOp{StepCode::kContinue}); // step 0: unused
    const auto index = static_cast<std::uint32_t>(code_.size());
    code_.push_back(op);
    StepOp& added = code_.back();
    CodeLanding& go = added.go;
    added.code = LandedForm(added.code, go.kind); // the kind is known now, the step maybe not yet
    if (go.flags & kPendingTarget) {
      if (const std::uint32_t known = starts_[go.target]) {
        go.target = LandingTarget(known);
        go.flags &= ~kPendingTarget;
      } else {
        fixups_.push_back(index);
        queue_.push_back(go.target);
      }
    }
    return index;
  }
  std::uint32_t NextIndex() const { return code_.empty() ? 1 : static_cast<std::uint32_t>(code_.size()); }
  // Statements still to be compiled, one at a time; false when none is left.
  bool TakeQueued(std::size_t& offset) {
    while (!queue_.empty()) {
      offset = queue_.back();
      queue_.pop_back();
      if (starts_[offset] == 0) return true;
    }
    return false;
  }
  void Queue(std::size_t offset) { queue_.push_back(static_cast<std::uint32_t>(offset)); }
  // Every queued statement compiled: the landings waiting for them get their steps.
  void FixTargets() {
    for (const std::uint32_t index : fixups_) {
      CodeLanding& go = code_[index].go;
      go.target = LandingTarget(starts_[go.target]);
      go.flags &= ~kPendingTarget;
    }
    fixups_.clear();
  }

  // Gives every step appended since the last call its label, labels[code]: the
  // step loop's own table, so that it moves to a step by its label alone.
  void Thread(const void* const* labels) {
    for (; threaded_ < code_.size(); ++threaded_)
      code_[threaded_].label = labels[static_cast<std::uint16_t>(code_[threaded_].code)];
  }

  // The compiled prints, which the steps of kPrint name.
  PrintTable& Prints() { return prints_; }
  const PrintTable& Prints() const { return prints_; }

  // Forgets every step (the program changed).
  void Clear() {
    prints_.Clear();
    threaded_ = 0;
    starts_.ClearFirst(usedEnd_);
    usedEnd_ = 0;
    code_.clear();
    queue_.clear();
    fixups_.clear();
  }

  // One map entry for every offset of the program area.
  static constexpr std::size_t kOffsets = kProgramAreaSize;

private:
  std::vector<StepOp> code_;
  std::size_t threaded_ = 0;                    // the steps before this one have their label
  ZeroedTable<std::uint32_t, kOffsets> starts_; // statement start -> step, 0: none
  std::size_t usedEnd_ = 0;                     // entries from here on are all 0
  std::vector<std::uint32_t> queue_;            // offsets of statements to compile
  std::vector<std::uint32_t> fixups_;           // operations whose landing waits for a step
  PrintTable prints_;
};

} // namespace vz
