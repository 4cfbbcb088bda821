// The infix operators of expressions, defined once: the token reader and the
// expression compiler both read operators and compute their results from here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "interp/tokens.h"

namespace vz {

// Every infix operator: its operation, the token byte that starts it, the byte that
// must follow it (0: none) and its binding level (1 and, or, xor; 2 the comparisons;
// 3 + and -; 4 * and /; all left-associative). A two-byte form is read when its
// second byte follows, blanks allowed between; otherwise that byte is put back and
// the one-byte form of the first byte is taken: < then = is <=, < then > is <>.
#define VZ_INFIX_OPERATORS(X) \
  X(kAdd, '+', 0, 3)          \
  X(kSub, '-', 0, 3)          \
  X(kMul, '*', 0, 4)          \
  X(kDiv, '/', 0, 4)          \
  X(kAnd, ::vz::kAnd, 0, 1)   \
  X(kOr, ::vz::kOr, 0, 1)     \
  X(kXor, ::vz::kXor, 0, 1)   \
  X(kEq, '=', 0, 2)           \
  X(kNe, '<', '>', 2)         \
  X(kLt, '<', 0, 2)           \
  X(kLe, '<', '=', 2)         \
  X(kGt, '>', 0, 2)           \
  X(kGe, '>', '=', 2)

enum class InfixOp : std::uint8_t {
#define VZ_INFIX_NAME(name, first, second, level) name,
  VZ_INFIX_OPERATORS(VZ_INFIX_NAME)
#undef VZ_INFIX_NAME
};

struct InfixOperator {
  InfixOp op;
  std::uint8_t first;
  std::uint8_t second;
  std::uint8_t level;
};

inline constexpr std::array kInfixOperators = {
#define VZ_INFIX_ENTRY(name, first, second, level) \
  InfixOperator{InfixOp::name, static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second), level},
    VZ_INFIX_OPERATORS(VZ_INFIX_ENTRY)
#undef VZ_INFIX_ENTRY
};

inline constexpr int kHighestInfixLevel = 4;

// The binding level of every byte that starts an infix operator; 0 for every other.
inline constexpr std::array<std::uint8_t, 256> kInfixLevel = [] {
  std::array<std::uint8_t, 256> level{};
  for (const InfixOperator& o : kInfixOperators) level[o.first] = o.level;
  return level;
}();

// For every byte, whether some operator starting with it has a second byte.
inline constexpr std::array<bool, 256> kInfixHasSecond = [] {
  std::array<bool, 256> has{};
  for (const InfixOperator& o : kInfixOperators) has[o.first] = has[o.first] || o.second != 0;
  return has;
}();

// The operator of the two bytes first, second, or of first alone (second 0).
constexpr std::optional<InfixOp> FindInfix(std::uint8_t first, std::uint8_t second) {
  for (const InfixOperator& o : kInfixOperators)
    if (o.first == first && o.second == second) return o.op;
  return std::nullopt;
}

// Every entry is ordered by its operation, sits at the level of its first byte,
// and names a pair of bytes no other entry names; every byte that starts an
// operator has a one-byte form, so reading an operator always ends in an operation.
static_assert([] {
  for (std::size_t i = 0; i < kInfixOperators.size(); ++i) {
    const InfixOperator& o = kInfixOperators[i];
    if (static_cast<std::size_t>(o.op) != i) return false;
    if (o.level < 1 || o.level > kHighestInfixLevel || kInfixLevel[o.first] != o.level) return false;
    if (FindInfix(o.first, o.second) != o.op) return false;
  }
  for (int b = 0; b < 256; ++b)
    if (kInfixLevel[b] != 0 && !FindInfix(static_cast<std::uint8_t>(b), 0)) return false;
  return true;
}());

// Reads the rest of the operator whose first byte `first` has a level: asks `next`
// for the following byte where a two-byte form could start with `first`, and calls
// `back` when that byte is not one of its second bytes. Empty when the table holds
// no operation for what was read.
template <class Next, class Back>
inline std::optional<InfixOp> ReadInfix(std::uint8_t first, Next&& next, Back&& back) {
  if (kInfixHasSecond[first]) {
    const std::uint8_t second = next();
    if (second != 0)
      if (const std::optional<InfixOp> two = FindInfix(first, second)) return two;
    back();
  }
  return FindInfix(first, 0);
}

// Cuts an exact result to a signed 16-bit value (two's complement wrap-around).
inline int Cut(int value) { return static_cast<std::int16_t>(value); }

// The result of an infix operation on two 16-bit values: cut to 16 bits, a true
// comparison -1 and a false one 0. The caller has checked that a divisor is not 0.
constexpr int ApplyInfix(InfixOp op, int left, int right) {
  switch (op) {
  case InfixOp::kAdd: return static_cast<std::int16_t>(left + right);
  case InfixOp::kSub: return static_cast<std::int16_t>(left - right);
  case InfixOp::kMul: return static_cast<std::int16_t>(left * right);
  case InfixOp::kDiv: return static_cast<std::int16_t>(left / right);
  case InfixOp::kAnd: return static_cast<std::int16_t>(left & right);
  case InfixOp::kOr: return static_cast<std::int16_t>(left | right);
  case InfixOp::kXor: return static_cast<std::int16_t>(left ^ right);
  case InfixOp::kEq: return left == right ? -1 : 0;
  case InfixOp::kNe: return left != right ? -1 : 0;
  case InfixOp::kLt: return left < right ? -1 : 0;
  case InfixOp::kLe: return left <= right ? -1 : 0;
  case InfixOp::kGt: return left > right ? -1 : 0;
  case InfixOp::kGe: return left >= right ? -1 : 0;
  }
  return left;
}

} // namespace vz
