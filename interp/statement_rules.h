// The rules of the language that every path running a statement applies, each
// written once: the token reader (eval.cpp, control_flow.cpp), the postfix
// evaluator (expression_cache.cpp) and the compiled steps (step_runner.cpp)
// call these, so a fault in one shows in every path alike; the language cases
// at their edges (tests/language) are what tests them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "interp/operators.h"

namespace vz {

// The one way an infix operation fails: a divisor of 0 (Divide by 0). Every
// other result, -32768 / -1 included, is cut to 16 bits by ApplyInfix.
constexpr bool InfixFails(InfixOp op, int right) { return op == InfixOp::kDiv && right == 0; }

// Whether @(index) is an element of an array of `count` elements: a negative
// index is as large as any, so one comparison decides.
constexpr bool InArray(int index, std::size_t count) { return static_cast<unsigned>(index) < count; }

// The end test of next, for a loop whose variable holds `value`: a variable at
// the limit ends the loop unstepped; else the variable is stepped (cut to 16
// bits, so a step past either end wraps round) and the loop goes round while the
// stepped value has not passed the limit (a step of 0 counts as negative). The
// value to store into the variable is left in `stored`.
constexpr bool NextGoesRound(int value, int limit, int step, int& stored) {
  if (value == limit) {
    stored = value;
    return false;
  }
  stored = static_cast<std::int16_t>(value + step);
  return step > 0 ? stored <= limit : stored >= limit;
}

} // namespace vz
