// The expression evaluator: five levels of recursive descent over token bytes at
// execPointer_, from the bitwise operators down to factors. Every value is a signed
// 16-bit integer carried in an int; each operation cuts its exact result to 16 bits.
#include <cstdint>

#include "interp/eval_compiled.h"
#include "interp/operators.h"
#include "interp/statement_routines.h"
#include "interp/statement_rules.h"

namespace vz {
namespace {

inline int Load16(const std::uint8_t* p) { return static_cast<std::int16_t>(ReadU16(p)); }

} // namespace

int StatementRoutines::EvalExpression() {
  // An expression of the stored program runs from its compiled form when it has one.
  const std::uintptr_t offset = ProgramOffset(execPointer_);
  if (offset < program_.Size() && useCompiled_) {
    if (const ExpressionCache::Entry* entry = expressionCache_.Find(StoredProgram(), offset)) {
      execPointer_ += entry->length;
      int value;
      return EvalCompiled(*entry, value) ? value : -1;
    }
  }
  return EvalLevel(1);
}

// Evaluates operands and the operators of level minLevel and above: the same
// result, order of evaluation and first error as one routine per level would give.
int StatementRoutines::EvalLevel(int minLevel) {
  int value;
  if (!SimpleFactor(value)) {
    value = EvalFactor();
    if (stopFlag_) return -1;
  }
  for (;;) {
    const Byte op = NextTokenByte();
    const int level = kInfixLevel[op];
    if (level < minLevel) {
      PutBack();
      return value;
    }
    const std::optional<InfixOp> infix = ReadInfix(
        op, [&] { return NextTokenByte(); }, [&] { PutBack(); });
    if (!infix) {
      ReportError(Error::Syntax);
      return -1;
    }
    int right;
    if (level < kHighestInfixLevel) {
      right = EvalLevel(level + 1);
      if (stopFlag_) return -1;
    } else if (!SimpleFactor(right)) { // the highest level's operands are factors
      right = EvalFactor();
      if (stopFlag_) return -1;
    }
    if (InfixFails(*infix, right)) {
      ReportError(Error::DivideByZero);
      return -1;
    }
    value = ApplyInfix(*infix, value, right);
  }
}

int StatementRoutines::EvalFactor() {
  const Byte b = NextTokenByte();
  if (b >= 'A' && b <= 'Z') return globals_[b - 'A'];
  if (b >= 'a' && b <= 'z') return control_.Locals().value[b - 'a'];
  switch (b) {
  case kTokDecimal:
  case kTokHex: return static_cast<std::int16_t>(ReadOperand());
  case '@': {
    const Byte* element = ArrayReference();
    return element != nullptr ? Load16(element) : -1;
  }
  case '(': {
    const int value = EvalExpression();
    if (stopFlag_) return -1;
    if (NextTokenByte() != ')') {
      ReportError(Error::Syntax);
      return -1;
    }
    return value;
  }
  case '-':
  case kNot:
  case kAbs:
  case kRnd:
  case kKey: {
    const int operand = EvalFactor();
    if (stopFlag_) return -1;
    switch (b) {
    case '-': return Cut(-operand);
    case kNot: return Cut(~operand);
    case kAbs: return Cut(operand < 0 ? -operand : operand);
    case kRnd:
      if (operand == 0) {
        ReportError(Error::DivideByZero);
        return -1;
      }
      return Cut(Rand() % operand);
    default: return services_.KeyDown(operand) ? -1 : 0;
    }
  }
  case kTick: return Cut(static_cast<int>(services_.TickCount() / 10u));
  case kWaitchar: return WaitFunction(InputKind::Char);
  case kWaitkey: return WaitFunction(InputKind::Key);
  case kInput: return InputFunctionCall();
  case kPointr: return PointFunction(0);
  case kPointg: return PointFunction(8);
  case kPointb: return PointFunction(16);
  default: ReportError(Error::Syntax); return -1;
  }
}

StatementRoutines::Byte* StatementRoutines::ArrayReference() {
  const Byte open = NextTokenByte();
  if (open != '(' && open != '[') {
    ReportError(Error::Syntax);
    return nullptr;
  }
  const int index = EvalExpression();
  if (stopFlag_) return nullptr;
  Byte* element = ArrayElement(index);
  if (element == nullptr) return nullptr;
  const Byte close = NextTokenByte();
  if (close != ')' && close != ']') {
    ReportError(Error::Syntax);
    return nullptr;
  }
  return element;
}

StatementRoutines::Byte* StatementRoutines::ArrayElement(int index) {
  if (!InArray(index, static_cast<std::size_t>(kProgramAreaSize - program_.Size()) / 2)) {
    ReportError(Error::ArraySubscript);
    return nullptr;
  }
  return program_.Data() + program_.Size() + 2 * index;
}

} // namespace vz
