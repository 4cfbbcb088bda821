// Compiling statements of the stored program into steps. Each compiler reads the
// statement's bytes as its routine would and appends operations that do what that
// reading does; a statement whose reading could depend on values becomes a call
// step. Compiling a statement queues the statements its landings lead to, so the
// code of a program is compiled in one go from its first entry, and its steps
// name their successors directly.
#include "interp/statement_compiler.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "interp/statement_start.h"

namespace vz {
namespace {

using Kind = CodeLanding::Kind;
using OpCode = ExpressionCache::OpCode;
using Operand = ExpressionCache::Operand;

// Past the blanks, tabs and pads that the token reader passes over.
std::size_t SkipBlanks(const std::uint8_t* program, std::size_t at) {
  while (kSkippedByte[program[at]]) ++at;
  return at;
}

// A landing on the statement at `offset`, its step still to be found.
CodeLanding Pending(Kind kind, std::size_t offset, std::uint16_t line) {
  return {static_cast<std::uint32_t>(offset), line, kind, StatementCache::kPendingTarget};
}

constexpr bool IsVariablePush(OpCode code) { return code == OpCode::kPushGlobal || code == OpCode::kPushLocal; }
constexpr bool IsVariableOperand(Operand operand) { return operand == Operand::kGlobal || operand == Operand::kLocal; }

// The source of a step on two variables, each global or local.
constexpr StepSource PairSource(bool firstGlobal, bool secondGlobal) {
  return firstGlobal ? (secondGlobal ? StepSource::kGlobalGlobal : StepSource::kGlobalLocal)
                     : (secondGlobal ? StepSource::kLocalGlobal : StepSource::kLocalLocal);
}

// The step applying infix `op` with its operand taken as `operand` says.
StepCode InfixStep(OpCode op, Operand operand) {
  constexpr std::array kSources = {StepSource::kStack, StepSource::kConst, StepSource::kGlobal, StepSource::kLocal};
  static_assert(static_cast<int>(Operand::kStack) == 0 && static_cast<int>(Operand::kConst) == 1 &&
                static_cast<int>(Operand::kGlobal) == 2 && static_cast<int>(Operand::kLocal) == 3);
  return FindStep(StepShape::kInfix, kSources[static_cast<std::size_t>(operand)],
                  OperatorOf(ExpressionCache::InfixOf(op)));
}

// variable op k fused into one step: loaded (push false) or pushed.
StepCode FusedInfixStep(OpCode op, bool global, bool push) {
  return FindStep(push ? StepShape::kPushInfixOfVariable : StepShape::kInfixOfVariable,
                  global ? StepSource::kGlobal : StepSource::kLocal, OperatorOf(ExpressionCache::InfixOf(op)));
}

// What an if tests against a constant in one step.
enum class Tested { kTop, kGlobal, kLocal, kGlobalElement, kLocalElement };

// if x relop k, x being what `tested` says; kContinue for an operation that is
// not relational.
StepCode IfStep(OpCode op, Tested tested) {
  constexpr std::array kSources = {StepSource::kStack, StepSource::kGlobal, StepSource::kLocal,
                                   StepSource::kGlobalElement, StepSource::kLocalElement};
  if (!ExpressionCache::IsInfix(op)) return StepCode::kContinue;
  return FindStep(StepShape::kIf, kSources[static_cast<std::size_t>(tested)], OperatorOf(ExpressionCache::InfixOf(op)));
}

// t = t outer (variable inner k) in one step; kContinue for a pair not fused.
StepCode CombinedStep(OpCode outer, OpCode inner, bool global) {
  return FindStep(StepShape::kCombined, global ? StepSource::kGlobal : StepSource::kLocal,
                  OperatorOf(ExpressionCache::InfixOf(outer)), OperatorOf(ExpressionCache::InfixOf(inner)));
}

} // namespace

// Where the statement loop goes on from `offset`: past separators, and past the end
// of the line into the next record. The end of the program and a next line of
// nothing but separators are left to the statement loop from the end byte on.
CodeLanding StatementCompiler::PendingLandingFrom(std::size_t offset) const {
  const Byte* const program = program_.Data();
  std::size_t at = offset;
  while (kSeparator[program[at]]) ++at;
  if (program[at] != kTokEol) return Pending(Kind::kStatement, at, 0);
  const CodeLanding slow{static_cast<std::uint32_t>(at), 0, Kind::kSlow, 0};
  const std::uint16_t line = ReadU16(program + at + 1);
  if (line == 0) return slow;
  std::size_t first = at + 5;
  while (kSeparator[program[first]]) ++first;
  if (program[first] == kTokEol) return slow;
  return Pending(Kind::kNextLine, first, line);
}

// Entering a record (goto, gosub): its first statement start, or a slow landing
// when the line holds nothing but separators.
CodeLanding StatementCompiler::PendingEntryLanding(std::size_t record) const {
  const Byte* const program = program_.Data();
  const std::uint16_t line = ReadU16(program + record);
  std::size_t at = record + 4;
  while (kSeparator[program[at]]) ++at;
  if (program[at] == kTokEol) return {static_cast<std::uint32_t>(record + 4), line, Kind::kSlow, 0};
  return Pending(Kind::kEnter, at, line);
}

void StatementCompiler::CompileQueued() {
  const std::uint32_t first = cache_.NextIndex();
  std::size_t offset = 0;
  while (cache_.TakeQueued(offset)) CompileStatement(offset);
  cache_.FixTargets();
  for (std::uint32_t i = first; i < cache_.Size(); ++i) FuseElementCycle(i);
}

namespace {

// Whether `op` lands on step `index` of a statement of its own line.
bool LandsOnSame(const StepOp& op, std::uint32_t index) {
  return op.go.kind == CodeLanding::Kind::kStatement && op.go.target == StatementCache::LandingTarget(index);
}

// Whether `op` reads the variable `var` (global or local as `global` says)
// first, as its var: an increment V=V+X or a test V relop W.
bool ReadsFirst(const StepOp& op, bool global, std::uint8_t var) {
  const StepSource source = InfoOf(op.code).source;
  const bool first =
      source == StepSource::kGlobal || source == StepSource::kGlobalGlobal || source == StepSource::kGlobalLocal;
  const bool firstLocal =
      source == StepSource::kLocal || source == StepSource::kLocalGlobal || source == StepSource::kLocalLocal;
  return op.var == var && (global ? first : firstLocal);
}

} // namespace

void StatementCompiler::FuseElementCycle(std::uint32_t index) {
  StepOp& store = cache_.OpAt(index);
  const bool global = store.code == StepCode::kSetArrayGlobalSame;
  if (!global && store.code != StepCode::kSetArrayLocalSame) return;
  const std::uint32_t size = cache_.Size();
  if (index + 2 >= size || !LandsOnSame(store, index + 1)) return;
  const StepOp& increment = cache_.OpAt(index + 1);
  const StepShape incrementShape = InfoOf(increment.code).shape;
  if ((incrementShape != StepShape::kInc && incrementShape != StepShape::kIncByVariable) ||
      InfoOf(increment.code).form != StepForm::kSame || !ReadsFirst(increment, global, store.var) ||
      !LandsOnSame(increment, index + 2))
    return;
  auto isTest = [&](const StepOp& op, StepForm form) {
    const StepInfo& info = InfoOf(op.code);
    return info.shape == StepShape::kIf && info.op != StepOperator::kNone && info.form == form &&
           info.source != StepSource::kStack && info.source != StepSource::kGlobalElement &&
           info.source != StepSource::kLocalElement && ReadsFirst(op, global, store.var);
  };
  auto entersAt = [](const StepOp& jump, std::uint32_t target) {
    return InfoOf(jump.code).shape == StepShape::kGoto && jump.go.kind == CodeLanding::Kind::kEnter &&
           jump.go.target == StatementCache::LandingTarget(target);
  };
  // @(V)=k:V=V+X:if V relop W then L, L being this line.
  if (index + 3 < size && isTest(cache_.OpAt(index + 2), StepForm::kLineJump) &&
      entersAt(cache_.OpAt(index + 3), index)) {
    store.code = global ? StepCode::kSetArrayGlobalLoopTest : StepCode::kSetArrayLocalLoopTest;
    return;
  }
  // if V relop W then @(V)=k:V=V+X:goto L, the element store the if's true path.
  if (index == 0) return;
  const StepOp& test = cache_.OpAt(index - 1);
  if ((isTest(test, StepForm::kAny) || isTest(test, StepForm::kLine)) &&
      (test.go.flags & StatementCache::kTrueIsStatement) != 0 && entersAt(cache_.OpAt(index + 2), index - 1)) {
    store.code = global ? StepCode::kSetArrayGlobalLoopJump : StepCode::kSetArrayLocalLoopJump;
  }
}

std::uint32_t StatementCompiler::StatementStep(std::size_t offset) {
  if (const std::uint32_t known = cache_.StatementAt(offset)) return known;
  cache_.Queue(offset);
  CompileQueued();
  return cache_.StatementAt(offset);
}

CodeLanding StatementCompiler::LandingFrom(std::size_t offset) {
  CodeLanding landing = PendingLandingFrom(offset);
  if ((landing.flags & StatementCache::kPendingTarget) != 0) {
    landing.target = StatementCache::LandingTarget(StatementStep(landing.target));
    landing.flags = 0;
  }
  return landing;
}

bool StatementCompiler::ReadPostfix(std::size_t offset, int buffer, Postfix& postfix) {
  std::vector<ExpressionCache::Op>& scratch = scratch_[buffer];
  if (scratch.empty()) scratch.resize(1024);
  std::size_t count = 0;
  if (offset >= program_.Size() ||
      !ExpressionCache::CompileInto(program_.Stored(), offset, scratch, count, postfix.length))
    return false;
  postfix.ops = std::span<const ExpressionCache::Op>(scratch.data(), count);
  return true;
}

void StatementCompiler::AppendExpression(const Postfix& postfix, bool pushFirst, std::uint16_t where) {
  const std::span<const ExpressionCache::Op> ops = postfix.ops;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const ExpressionCache::Op& op = ops[i];
    StepOp step{StepCode::kContinue};
    step.where = where;
    step.var = op.index;
    step.k = op.value;
    const bool push = i > 0 || pushFirst;
    const ExpressionCache::Op* next = i + 1 < ops.size() ? &ops[i + 1] : nullptr;
    switch (op.code) {
    case OpCode::kPushConst: step.code = push ? StepCode::kPushConst : StepCode::kLoadConst; break;
    case OpCode::kPushGlobal:
    case OpCode::kPushLocal: {
      const bool global = op.code == OpCode::kPushGlobal;
      if (next != nullptr && next->code == OpCode::kArray) {
        // An element indexed by a variable: read with its bound check at once.
        step.code = global ? (push ? StepCode::kPushArrayGlobal : StepCode::kLoadArrayGlobal)
                           : (push ? StepCode::kPushArrayLocal : StepCode::kLoadArrayLocal);
        ++i;
      } else if (next != nullptr && ExpressionCache::IsInfix(next->code) && next->operand == Operand::kConst &&
                 !(next->code == OpCode::kDiv && next->value == 0)) {
        // variable op constant, a divisor known not to be 0; a pushed one taken at
        // once by the operation after it where that pair is fused.
        step.code = FusedInfixStep(next->code, global, push);
        step.k = next->value;
        ++i;
        const ExpressionCache::Op* taker = i + 1 < ops.size() ? &ops[i + 1] : nullptr;
        if (push && taker != nullptr && ExpressionCache::IsInfix(taker->code) && taker->operand == Operand::kStack) {
          const StepCode combined = CombinedStep(taker->code, next->code, global);
          if (combined != StepCode::kContinue) {
            step.code = combined;
            ++i;
          }
        }
      } else {
        step.code = global ? (push ? StepCode::kPushGlobal : StepCode::kLoadGlobal)
                           : (push ? StepCode::kPushLocal : StepCode::kLoadLocal);
      }
      break;
    }
    case OpCode::kArray: step.code = StepCode::kArray; break;
    case OpCode::kNeg: step.code = StepCode::kNeg; break;
    case OpCode::kNot: step.code = StepCode::kNot; break;
    case OpCode::kAbs: step.code = StepCode::kAbs; break;
    case OpCode::kPush: break; // never left in compiled code
    default: step.code = InfixStep(op.code, op.operand); break;
    }
    cache_.Append(step);
  }
}

bool StatementCompiler::ConstantTarget(std::size_t at, std::size_t& record, std::size_t& length) {
  Postfix target;
  if (!ReadPostfix(at, 0, target) || target.ops.size() != 1 || target.ops[0].code != OpCode::kPushConst) return false;
  const Byte* found = program_.FindLine(static_cast<std::uint16_t>(target.ops[0].value));
  if (found == nullptr) return false;
  record = static_cast<std::size_t>(found - program_.Data());
  length = target.length;
  return true;
}

// variable=value, global (A..Z) or local (a..z).
bool StatementCompiler::CompileAssignment(std::size_t offset) {
  const Byte* const program = program_.Data();
  const Byte b = program[offset];
  const std::size_t equals = SkipBlanks(program, offset + 1);
  Postfix value;
  if (program[equals] != '=' || !ReadPostfix(equals + 1, 0, value)) return false;
  const bool global = b <= 'Z';
  const auto where = static_cast<std::uint16_t>(offset);
  StepOp step{global ? StepCode::kStoreGlobal : StepCode::kStoreLocal};
  step.where = where;
  step.var = static_cast<std::uint8_t>(global ? b - 'A' : b - 'a');
  step.go = PendingLandingFrom(equals + 1 + value.length);
  const std::span<const ExpressionCache::Op> ops = value.ops;
  const OpCode own = global ? OpCode::kPushGlobal : OpCode::kPushLocal;
  if (ops.size() == 1 && ops[0].code == OpCode::kPushConst) {
    step.code = global ? StepCode::kSetGlobal : StepCode::kSetLocal;
    step.k = ops[0].value;
  } else if (ops.size() == 2 && ops[0].code == own && ops[0].index == step.var && ops[1].operand == Operand::kConst &&
             (ops[1].code == OpCode::kAdd || ops[1].code == OpCode::kSub)) {
    // v=v+k and v=v-k as v+(-k): the same 16 bits, as the sum wraps round.
    step.code = global ? StepCode::kIncGlobal : StepCode::kIncLocal;
    step.k = static_cast<std::int16_t>(ops[1].code == OpCode::kAdd ? ops[1].value : -ops[1].value);
  } else if (ops.size() == 2 && IsVariablePush(ops[0].code) && ops[1].code == OpCode::kAdd &&
             IsVariableOperand(ops[1].operand) &&
             ((ops[0].code == own && ops[0].index == step.var) ||
              (ops[1].operand == (global ? Operand::kGlobal : Operand::kLocal) && ops[1].index == step.var))) {
    // v=v+w and v=w+v: the loops' sum of two variables, in one step (a sum's
    // order does not change its 16 bits).
    const bool ownFirst = ops[0].code == own && ops[0].index == step.var;
    const bool otherGlobal = ownFirst ? ops[1].operand == Operand::kGlobal : ops[0].code == OpCode::kPushGlobal;
    step.code = FindStep(StepShape::kIncByVariable, PairSource(global, otherGlobal));
    step.k = ownFirst ? ops[1].index : ops[0].index;
  } else {
    AppendExpression(value, false, where);
  }
  cache_.Append(step);
  return true;
}

// @(index)=value, with ( or [ and ) or ].
bool StatementCompiler::CompileArrayAssignment(std::size_t offset) {
  const Byte* const program = program_.Data();
  const std::size_t open = SkipBlanks(program, offset + 1);
  Postfix index, value;
  if ((program[open] != '(' && program[open] != '[') || !ReadPostfix(open + 1, 0, index)) return false;
  const std::size_t close = SkipBlanks(program, open + 1 + index.length);
  if (program[close] != ')' && program[close] != ']') return false;
  const std::size_t equals = SkipBlanks(program, close + 1);
  if (program[equals] != '=' || !ReadPostfix(equals + 1, 1, value)) return false;
  const auto where = static_cast<std::uint16_t>(offset);
  const bool variableIndex = index.ops.size() == 1 && IsVariablePush(index.ops[0].code);
  const bool globalIndex = variableIndex && index.ops[0].code == OpCode::kPushGlobal;
  StepOp store{StepCode::kStoreArray};
  store.where = where;
  store.go = PendingLandingFrom(equals + 1 + value.length);
  if (variableIndex && value.ops.size() == 1 && value.ops[0].code == OpCode::kPushConst) {
    store.code = globalIndex ? StepCode::kSetArrayGlobal : StepCode::kSetArrayLocal;
    store.var = index.ops[0].index;
    store.k = value.ops[0].value;
    // Followed in its line by next: both in one step, which goes round by itself
    // while the loop resumes at it (a loop of this statement alone). Its landing
    // still names the next, whose own steps finish the loop.
    if (store.go.kind == Kind::kStatement && kStatementStart[program[store.go.target]] == StatementStart::kNext)
      store.code = globalIndex ? StepCode::kSetArrayGlobalNext : StepCode::kSetArrayLocalNext;
  } else {
    if (variableIndex) {
      StepOp ref{globalIndex ? StepCode::kArrayRefGlobal : StepCode::kArrayRefLocal};
      ref.where = where;
      ref.var = index.ops[0].index;
      cache_.Append(ref);
    } else {
      AppendExpression(index, false, where);
      StepOp ref{StepCode::kArrayRef};
      ref.where = where;
      cache_.Append(ref);
    }
    AppendExpression(value, false, where);
  }
  cache_.Append(store);
  return true;
}

// if condition then ...: a false condition goes on at the end of the line; a true
// one at the statement after then, or at the line of a then followed by a number.
bool StatementCompiler::CompileIf(std::size_t offset) {
  const Byte* const program = program_.Data();
  Postfix condition;
  if (!ReadPostfix(offset + 1, 1, condition)) return false;
  const std::size_t then = SkipBlanks(program, offset + 1 + condition.length);
  if (program[then] != kThen) return false;
  const std::size_t afterThen = SkipBlanks(program, then + 1);
  const auto where = static_cast<std::uint16_t>(offset);
  std::size_t record = 0, length = 0;
  const bool jumps = program[afterThen] == kTokDecimal;
  if (jumps && !ConstantTarget(afterThen, record, length)) return false;
  const Byte* end = SkipToEndOfLine(program + then + 1, program + kProgramAreaSize);

  StepOp test{StepCode::kIf};
  test.where = where;
  test.go = PendingLandingFrom(static_cast<std::size_t>(end - program));
  if (!jumps) test.go.flags |= StatementCache::kTrueIsStatement;
  const std::span<const ExpressionCache::Op> ops = condition.ops;
  const ExpressionCache::Op& last = ops.back();
  const StepCode relational = ops.size() >= 2 && ExpressionCache::IsInfix(last.code) && last.operand == Operand::kConst
                                  ? IfStep(last.code, Tested::kTop)
                                  : StepCode::kContinue;
  const bool global = IsVariablePush(ops[0].code) && ops[0].code == OpCode::kPushGlobal;
  if (relational != StepCode::kContinue && ops.size() == 2 && IsVariablePush(ops[0].code)) {
    // if variable relop constant: one operation.
    test.code = IfStep(last.code, global ? Tested::kGlobal : Tested::kLocal);
    test.var = ops[0].index;
    test.k = last.value;
  } else if (relational != StepCode::kContinue && ops.size() == 3 && IsVariablePush(ops[0].code) &&
             ops[1].code == OpCode::kArray) {
    // if @(variable) relop constant: one operation, the bound checked first.
    test.code = IfStep(last.code, global ? Tested::kGlobalElement : Tested::kLocalElement);
    test.var = ops[0].index;
    test.k = last.value;
  } else if (ops.size() == 2 && IsVariablePush(ops[0].code) && ExpressionCache::IsInfix(last.code) &&
             IsVariableOperand(last.operand) && IfStep(last.code, Tested::kTop) != StepCode::kContinue) {
    // if variable relop variable: one step.
    test.code = FindStep(StepShape::kIf, PairSource(global, last.operand == Operand::kGlobal),
                         OperatorOf(ExpressionCache::InfixOf(last.code)));
    test.var = ops[0].index;
    test.k = last.index;
  } else if (relational != StepCode::kContinue) {
    test.code = relational;
    test.k = last.value;
    AppendExpression({ops.first(ops.size() - 1), condition.length}, false, where);
  } else {
    AppendExpression(condition, false, where);
  }
  const std::uint32_t tested = cache_.Append(test);
  // The true path: the next operation.
  if (jumps) {
    StepOp jump{StepCode::kGoto};
    jump.where = where;
    jump.go = PendingEntryLanding(record);
    cache_.Append(jump);
    // A jump that enters its line is taken by the test's true path itself.
    if (jump.go.kind == Kind::kEnter) {
      StepOp& op = cache_.OpAt(tested);
      op.code = IfJumpForm(op.code);
    }
    return true;
  }
  const CodeLanding after = PendingLandingFrom(afterThen);
  if (after.kind == Kind::kStatement && cache_.StatementAt(after.target) == 0) {
    CompileStatement(after.target); // the statement after then, compiled in place
  } else {
    StepOp go{StepCode::kContinue};
    go.where = static_cast<std::uint16_t>(afterThen);
    go.go = after;
    cache_.Append(go);
  }
  return true;
}

// goto or gosub to a constant line that exists.
bool StatementCompiler::CompileJump(std::size_t offset) {
  std::size_t record = 0, length = 0;
  if (!ConstantTarget(offset + 1, record, length)) return false;
  const bool gosub = program_.Data()[offset] == kGosub;
  StepOp jump{gosub ? StepCode::kGosub : StepCode::kGoto};
  jump.where = static_cast<std::uint16_t>(offset);
  jump.go = PendingEntryLanding(record);
  const std::size_t end = offset + 1 + length;
  jump.k = static_cast<std::int16_t>(static_cast<std::uint16_t>(end));
  cache_.Append(jump);
  if (gosub) {
    // Where its return goes on, kept in the frame it pushes.
    StepOp resume{StepCode::kContinue};
    resume.where = static_cast<std::uint16_t>(end);
    resume.go = PendingLandingFrom(end);
    cache_.Append(resume);
  }
  return true;
}

// pset x,y.
bool StatementCompiler::CompilePset(std::size_t offset) {
  const Byte* const program = program_.Data();
  Postfix x, y;
  if (!ReadPostfix(offset + 1, 0, x)) return false;
  const std::size_t comma = SkipBlanks(program, offset + 1 + x.length);
  if (program[comma] != ',' || !ReadPostfix(comma + 1, 1, y)) return false;
  const auto where = static_cast<std::uint16_t>(offset);
  StepOp pset{StepCode::kPset};
  pset.where = where;
  pset.go = PendingLandingFrom(comma + 1 + y.length);
  if (x.ops.size() == 1 && IsVariablePush(x.ops[0].code) && y.ops.size() == 1 && IsVariablePush(y.ops[0].code)) {
    // pset of two variables: one operation.
    const bool globalX = x.ops[0].code == OpCode::kPushGlobal, globalY = y.ops[0].code == OpCode::kPushGlobal;
    pset.code = globalX ? (globalY ? StepCode::kPsetGlobalGlobal : StepCode::kPsetGlobalLocal)
                        : (globalY ? StepCode::kPsetLocalGlobal : StepCode::kPsetLocalLocal);
    pset.var = x.ops[0].index;
    pset.k = y.ops[0].index;
  } else {
    AppendExpression(x, false, where);
    AppendExpression(y, true, where);
  }
  cache_.Append(pset);
  return true;
}

// for variable=start to limit [step step], the variable global or local (an
// array element is left to the routine).
bool StatementCompiler::CompileFor(std::size_t offset) {
  const Byte* const program = program_.Data();
  const std::size_t at = SkipBlanks(program, offset + 1);
  const Byte b = program[at];
  if (!((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))) return false;
  const std::size_t equals = SkipBlanks(program, at + 1);
  Postfix start, limit, step;
  if (program[equals] != '=' || !ReadPostfix(equals + 1, 0, start)) return false;
  const std::size_t to = SkipBlanks(program, equals + 1 + start.length);
  if (program[to] != kTo || !ReadPostfix(to + 1, 1, limit)) return false;
  // Without step, the loop resumes at the byte read in its place and put back.
  std::size_t resume = SkipBlanks(program, to + 1 + limit.length);
  const bool stepped = program[resume] == kStep;
  if (stepped) {
    if (!ReadPostfix(resume + 1, 2, step)) return false;
    resume += 1 + step.length;
  }
  const auto where = static_cast<std::uint16_t>(offset);
  AppendExpression(start, false, where);
  AppendExpression(limit, true, where);
  if (stepped) {
    AppendExpression(step, true, where);
  } else {
    StepOp one{StepCode::kPushConst};
    one.where = where;
    one.k = 1;
    cache_.Append(one);
  }
  const bool global = b <= 'Z';
  StepOp loop{global ? StepCode::kForGlobal : StepCode::kForLocal};
  loop.where = where;
  loop.var = static_cast<std::uint8_t>(global ? b - 'A' : b - 'a');
  loop.k = static_cast<std::int16_t>(static_cast<std::uint16_t>(resume));
  loop.go = PendingLandingFrom(resume);
  cache_.Append(loop);
  return true;
}

// print of literals, lone variables, ; and , in any order, read as its routine
// reads them (a literal's units copied out as it copies them); any other item
// leaves the statement to the routine.
bool StatementCompiler::CompilePrint(std::size_t offset) {
  const Byte* const program = program_.Data();
  const auto isLetter = [](Byte b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); };
  std::vector<PrintItem> items;
  std::u16string units;
  Byte last = 0;
  std::size_t at = SkipBlanks(program, offset + 1);
  for (; !EndsPrint(program[at]); at = SkipBlanks(program, at)) {
    const Byte c = program[at];
    last = c;
    if (c == kTokString) {
      // The units the routine copies into its line of kSourceLineSize units.
      std::array<char16_t, kSourceLineSize> text;
      const Byte* p = program + at + 1;
      const std::size_t count = CopyRun(p, program + kProgramAreaSize, text);
      at = static_cast<std::size_t>(p - program);
      if (at >= program_.Size()) return false;
      PrintItem item{PrintItem::Kind::kText};
      item.count = static_cast<std::uint16_t>(count);
      item.first = static_cast<std::uint32_t>(units.size());
      units.append(text.data(), count);
      items.push_back(item);
    } else if (c == ';') {
      ++at;
    } else if (c == ',') {
      items.push_back(PrintItem{PrintItem::Kind::kTab});
      ++at;
    } else if (isLetter(c)) {
      const Byte after = program[SkipBlanks(program, at + 1)];
      if (!EndsPrintItem(after)) return false; // part of an expression
      const bool global = c <= 'Z';
      PrintItem item{global ? PrintItem::Kind::kGlobal : PrintItem::Kind::kLocal};
      item.var = static_cast<std::uint8_t>(global ? c - 'A' : c - 'a');
      items.push_back(item);
      ++at;
    } else {
      return false;
    }
  }
  if (at >= program_.Size() || cache_.Prints().Count() >= 0x10000) return false;
  StepOp step{StepCode::kPrint};
  step.where = static_cast<std::uint16_t>(offset);
  step.k = static_cast<std::int16_t>(cache_.Prints().Add(items, units, last != ';' && last != ','));
  step.go = PendingLandingFrom(at);
  cache_.Append(step);
  return true;
}

void StatementCompiler::CompileStatement(std::size_t offset) {
  const Byte* const program = program_.Data();
  const Byte b = program[offset];
  const auto where = static_cast<std::uint16_t>(offset);
  cache_.SetStatement(offset, cache_.NextIndex());
  bool compiled = true;
  switch (kStatementStart[b]) {
  case StatementStart::kGlobal:
  case StatementStart::kLocal: compiled = CompileAssignment(offset); break;
  case StatementStart::kArray: compiled = CompileArrayAssignment(offset); break;
  case StatementStart::kIf: compiled = CompileIf(offset); break;
  case StatementStart::kGoto:
  case StatementStart::kGosub: compiled = CompileJump(offset); break;
  case StatementStart::kPset: compiled = CompilePset(offset); break;
  case StatementStart::kFor: compiled = CompileFor(offset); break;
  case StatementStart::kReturn: {
    StepOp step{StepCode::kReturn};
    step.where = where;
    cache_.Append(step);
    break;
  }
  case StatementStart::kNext: {
    StepOp step{StepCode::kNext};
    step.where = where;
    step.go = PendingLandingFrom(offset + 1);
    cache_.Append(step);
    break;
  }
  case StatementStart::kComment: {
    StepOp step{StepCode::kContinue};
    step.where = where;
    step.go = PendingLandingFrom(
        static_cast<std::size_t>(SkipToEndOfLine(program + offset + 1, program + kProgramAreaSize) - program));
    cache_.Append(step);
    break;
  }
  case StatementStart::kPrint: compiled = CompilePrint(offset); break;
  case StatementStart::kOther: compiled = false; break;
  }
  // Every other statement, and one whose compiler declined, runs by its own
  // routine; it has not ended anywhere yet.
  if (!compiled) {
    StepOp step{StepCode::kCall};
    step.where = where;
    step.k = static_cast<std::int16_t>(0xFFFF);
    cache_.Append(step);
  }
}

} // namespace vz
