// Formatted output: a format with %d %x %s %c (one argument each, in order; %%
// for a percent sign) written to an output stream in pieces of a bounded buffer,
// so that text of any length is written whole and nothing is allocated.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "files/line_streams.h"

namespace vz {

struct FormatArg {
  long number = 0;
  std::u16string_view text{};
  FormatArg(long n) : number(n) {}
  FormatArg(int n) : number(n) {}
  FormatArg(unsigned n) : number(n) {}
  FormatArg(std::u16string_view t) : text(t) {}
  FormatArg(const char16_t* t) : text(t) {}
};

// Room for a number as %d or %x writes it: 20 decimal digits and a sign at most.
inline constexpr std::size_t kNumberUnits = 24;

// The decimal digits of `magnitude`, written so that the last one lies just
// before `end`, two at a time; where the first one went.
inline char16_t* WriteDecimalDigitsBefore(unsigned long magnitude, char16_t* end) {
  static constexpr auto kPairs = [] {
    std::array<char16_t, 200> pairs{};
    for (unsigned n = 0; n < 100; ++n) {
      pairs[2 * n] = static_cast<char16_t>(u'0' + n / 10);
      pairs[2 * n + 1] = static_cast<char16_t>(u'0' + n % 10);
    }
    return pairs;
  }();
  char16_t* at = end;
  const auto writePair = [&at](std::size_t n) {
    at -= 2;
    std::memcpy(at, &kPairs[2 * n], 2 * sizeof(char16_t));
  };
  // The pairs of a value beyond 32 bits, then the rest in 32 bits, whose
  // division by 100 is cheaper.
  while (magnitude > 0xFFFFFFFFUL) {
    writePair(static_cast<std::size_t>(magnitude % 100));
    magnitude /= 100;
  }
  auto rest = static_cast<std::uint32_t>(magnitude);
  // Four digits at a time (two pairs from one division), a pair, a last digit.
  while (rest >= 10000) {
    const std::uint32_t four = rest % 10000;
    rest /= 10000;
    writePair(four % 100);
    writePair(four / 100);
  }
  if (rest >= 100) {
    writePair(rest % 100);
    rest /= 100;
  }
  if (rest >= 10)
    writePair(rest);
  else
    *--at = static_cast<char16_t>(u'0' + rest);
  return at;
}

// A number as %d (Base 10) or %x (Base 16, lowercase) writes it, a '-' before
// the digits of a negative one: built at the end of `units`, which the result
// views.
template <unsigned Base>
std::u16string_view FormatNumber(long value, std::span<char16_t, kNumberUnits> units) {
  static_assert(Base == 10 || Base == 16);
  char16_t* const end = units.data() + units.size();
  char16_t* start = end;
  const bool negative = value < 0;
  unsigned long magnitude = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  if constexpr (Base == 10) {
    start = WriteDecimalDigitsBefore(magnitude, end);
  } else {
    do {
      const unsigned d = static_cast<unsigned>(magnitude % Base);
      *--start = static_cast<char16_t>(d < 10 ? u'0' + d : u'a' + d - 10);
      magnitude /= Base;
    } while (magnitude != 0);
  }
  if (negative) *--start = u'-';
  return {start, static_cast<std::size_t>(end - start)};
}

// A number as %d writes it, written from the start of `units`; the count of
// units written.
inline std::size_t FormatDecimalAt(long value, std::span<char16_t, kNumberUnits> units) {
  const bool negative = value < 0;
  unsigned long magnitude = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  // The digit count first, so that the digits go straight to their places.
  static constexpr auto kPowers = [] {
    std::array<unsigned long, 20> powers{};
    unsigned long power = 1;
    for (unsigned long& p : powers) {
      p = power;
      power *= 10;
    }
    return powers;
  }();
  // floor(log10) from the bit width (1233 / 4096 just above log10 2), one off
  // at most below a power of ten; magnitude | 1 has the same count and is not 0.
  const unsigned long nonzero = magnitude | 1;
  const auto below = static_cast<std::size_t>(std::bit_width(nonzero) * 1233) >> 12;
  const std::size_t digits = below + 1 - (nonzero < kPowers[below] ? 1 : 0);
  char16_t* const start = units.data() + (negative ? 1 : 0);
  if (negative) units[0] = u'-';
  WriteDecimalDigitsBefore(magnitude, start + digits);
  return digits + (negative ? 1 : 0);
}

// A number as %d writes it, as a string of its own (for texts made away from
// the hot paths: messages, a debug panel's words).
inline std::u16string DecimalText(long value) {
  std::array<char16_t, kNumberUnits> units{};
  return {units.data(), FormatDecimalAt(value, units)};
}

// Writes `format` with its conversions filled in. A conversion without an
// argument takes 0 (or empty text); an unknown conversion is written as it
// stands. False when a write failed (the rest is still attempted).
bool FormatTo(OutputStream& out, std::u16string_view format, std::initializer_list<FormatArg> args = {});

} // namespace vz
