// Running a compiled expression. The most common shapes, a lone operand and an
// operand with one operation on a constant or variable (i+1, a<=b), run here
// without the general loop of RunCompiled, the commonest of all from the entry
// alone; this is inline because the statement
// loop and the evaluator both run it for nearly every expression.
#pragma once

#include "interp/interpreter.h"
#include "interp/operators.h"

namespace vz {

inline int Interpreter::EvalCompiled(const ExpressionCache::Entry& entry) {
  using OpCode = ExpressionCache::OpCode;
  using Shape = ExpressionCache::Shape;
  switch (entry.shape) {
  case Shape::kOther: break;
  case Shape::kConst: return entry.constant;
  case Shape::kGlobal: return globals_[entry.index];
  case Shape::kLocal: return currentLocals_->value[entry.index];
  case Shape::kGlobalPlusConst: return Cut(globals_[entry.index] + entry.constant);
  case Shape::kLocalPlusConst: return Cut(currentLocals_->value[entry.index] + entry.constant);
  }
  const std::span<const ExpressionCache::Op> code = expressionCache_.Code(entry);
  if (code.size() > 2) return RunCompiled(entry);
  int value;
  switch (code[0].code) {
  case OpCode::kPushConst: value = code[0].value; break;
  case OpCode::kPushGlobal: value = globals_[code[0].index]; break;
  case OpCode::kPushLocal: value = currentLocals_->value[code[0].index]; break;
  default: return RunCompiled(entry);
  }
  if (code.size() == 1) return value;
  const ExpressionCache::Op& op = code[1];
  if (!ExpressionCache::IsInfix(op.code)) return RunCompiled(entry);
  int right;
  switch (op.operand) {
  case ExpressionCache::Operand::kConst: right = op.value; break;
  case ExpressionCache::Operand::kGlobal: right = globals_[op.index]; break;
  case ExpressionCache::Operand::kLocal: right = currentLocals_->value[op.index]; break;
  default: return RunCompiled(entry);
  }
  if (op.code == OpCode::kDiv && right == 0) { ReportError(Error::DivideByZero); return -1; }
  return ExpressionCache::ApplyInfix(op.code, value, right);
}

} // namespace vz
