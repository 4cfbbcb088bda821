// The infix operators of expressions and their binding levels.
#pragma once

#include <array>
#include <cstdint>

#include "interp/tokens.h"

namespace vz {

// Binding levels: 1 and, or, xor; 2 the comparisons; 3 + and -; 4 * and /. 0 for
// every byte that is not an infix operator. All operators are left-associative.
inline constexpr int kHighestInfixLevel = 4;
inline constexpr std::array<std::uint8_t, 256> kInfixLevel = [] {
  std::array<std::uint8_t, 256> level{};
  level[kAnd] = level[kOr] = level[kXor] = 1;
  level['='] = level['<'] = level['>'] = 2;
  level['+'] = level['-'] = 3;
  level['*'] = level['/'] = 4;
  return level;
}();

// Cuts an exact result to a signed 16-bit value (two's complement wrap-around).
inline int Cut(int value) { return static_cast<std::int16_t>(value); }

} // namespace vz
