// Running a compiled expression; false after an error was reported. The most
// common shapes, a lone operand and an operand with one operation on a constant
// or variable (i+1, a<=b), run here without the general loop of RunCompiled, the
// commonest of all from the entry alone; this is inline because the statement
// loop and the evaluator both run it for nearly every expression.
#pragma once

#include "interp/operators.h"
#include "interp/statement_routines.h"
#include "interp/statement_rules.h"

namespace vz {

inline bool StatementRoutines::EvalCompiled(const ExpressionCache::Entry& entry, int& value) {
  using OpCode = ExpressionCache::OpCode;
  using Shape = ExpressionCache::Shape;
  switch (entry.shape) {
  case Shape::kOther: break;
  case Shape::kConst: value = entry.constant; return true;
  case Shape::kGlobal: value = globals_[entry.index]; return true;
  case Shape::kLocal: value = control_.Locals().value[entry.index]; return true;
  case Shape::kGlobalPlusConst: value = Cut(globals_[entry.index] + entry.constant); return true;
  case Shape::kLocalPlusConst: value = Cut(control_.Locals().value[entry.index] + entry.constant); return true;
  }
  auto general = [&] {
    value = RunCompiled(entry);
    return !stopFlag_;
  };
  const std::span<const ExpressionCache::Op> code = expressionCache_.Code(entry);
  if (code.size() != 2) return general();
  int left;
  switch (code[0].code) {
  case OpCode::kPushConst: left = code[0].value; break;
  case OpCode::kPushGlobal: left = globals_[code[0].index]; break;
  case OpCode::kPushLocal: left = control_.Locals().value[code[0].index]; break;
  default: return general();
  }
  const ExpressionCache::Op& op = code[1];
  if (!ExpressionCache::IsInfix(op.code)) return general();
  int right;
  switch (op.operand) {
  case ExpressionCache::Operand::kConst: right = op.value; break;
  case ExpressionCache::Operand::kGlobal: right = globals_[op.index]; break;
  case ExpressionCache::Operand::kLocal: right = control_.Locals().value[op.index]; break;
  default: return general();
  }
  if (InfixFails(ExpressionCache::InfixOf(op.code), right)) {
    ReportError(Error::DivideByZero);
    return false;
  }
  value = ApplyInfix(ExpressionCache::InfixOf(op.code), left, right);
  return true;
}

} // namespace vz
