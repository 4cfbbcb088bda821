// Plain stores of many bytes at once, for the screen's cells, row maps and
// marks while no thread but the writer reads them: a run of cells filled with
// one value, plain text checked and copied eight units at a time, and the turn
// of a small table of bytes, for any size of screen. Each writes exactly the
// bytes it names; where a length is not a whole number of pieces the last
// piece overlaps the one before it and stores the same values twice. The pieces are GCC vector
// extensions, 16 bytes wide, which the compiler turns into the machine's vector
// loads and stores.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace vz::wide {

using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Units8 = std::uint16_t __attribute__((vector_size(16))); // eight UTF-16 units
using Cells4 = std::uint32_t __attribute__((vector_size(16))); // four 32-bit cell fields
using Words2 = std::uint64_t __attribute__((vector_size(16)));

template <class V>
V Load(const void* from) {
  V value;
  std::memcpy(&value, from, sizeof value);
  return value;
}
template <class V>
void Store(void* to, const V& value) {
  std::memcpy(to, &value, sizeof value);
}

// The four fields of every stored cell (characters, foreground, background,
// prompt mark), each array from its first cell, and the place in all four of
// the cell at which a row's run of cells begins; and the three 32-bit values
// that cells written together take, each held four times. Addressing all four
// arrays from one place keeps one index for them all.
struct CellRow {
  char16_t* chars;
  std::uint32_t* fore;
  std::uint32_t* back;
  std::uint32_t* prompt;
  std::size_t first;
};
struct CellValues {
  Cells4 fore, back, prompt;
  CellValues(std::uint32_t f, std::uint32_t b, std::uint32_t p)
      : fore{f, f, f, f}, back{b, b, b, b}, prompt{p, p, p, p} {}
};

// Cells at..at+7 of the row take `units` and the values.
inline void StoreEight(const CellRow& row, std::size_t at, Units8 units, const CellValues& values) {
  at += row.first;
  Store(row.chars + at, units);
  Store(row.fore + at, values.fore);
  Store(row.fore + at + 4, values.fore);
  Store(row.back + at, values.back);
  Store(row.back + at + 4, values.back);
  Store(row.prompt + at, values.prompt);
  Store(row.prompt + at + 4, values.prompt);
}

// Calls piece(at) for the pieces of eight that cover cells 0..count-1 of a
// run of 8 <= count <= kMost cells: at 0, at every multiple of eight that
// leaves more than eight cells after it (each tried only while the one before
// was), at count - 8. Written out without a loop.
template <std::size_t kMost, class Piece>
[[gnu::always_inline]] inline void ForPiecesOf(std::size_t count, Piece&& piece) {
  static_assert(kMost >= 8);
  // The middle pieces at 8, 16, ... below kMost - 8.
  constexpr std::size_t kMiddle = kMost > 16 ? (kMost - 9) / 8 : 0;
  piece(0);
  [&]<std::size_t... j>(std::index_sequence<j...>) {
    (void)((count > 8 * (j + 1) + 8 && (piece(8 * (j + 1)), true)) && ...);
  }
  (std::make_index_sequence<kMiddle>{});
  piece(count - 8);
}

// Cells 0..count-1 of the row take `unit` and the values; 8 <= count <=
// kMost, in at most one piece of eight per eight cells of kMost.
template <std::size_t kMost>
[[gnu::always_inline]] inline void FillCells(const CellRow& row, std::size_t count, char16_t unit,
                                             const CellValues& values) {
  const Units8 units = {unit, unit, unit, unit, unit, unit, unit, unit};
  ForPiecesOf<kMost>(count, [&](std::size_t at) { StoreEight(row, at, units, values); });
}
// The same for the characters alone, `to` the row's first: the other fields
// keep their values.
template <std::size_t kMost>
[[gnu::always_inline]] inline void FillChars(char16_t* to, std::size_t count, char16_t unit) {
  const Units8 units = {unit, unit, unit, unit, unit, unit, unit, unit};
  ForPiecesOf<kMost>(count, [&](std::size_t at) { Store(to + at, units); });
}

// The lanes of eight units that are not plain text, 14..0x7F: nonzero there.
inline Units8 NotPlain(Units8 units) {
  return (units & 0xFF80) | (~(units + 0x72) & 0x0080); // 0x72 + 14 reaches bit 7
}

// Whether every lane of NotPlain's result is zero.
inline bool AllPlain(Units8 misfits) {
  const auto words = Load<Words2>(&misfits);
  return (words[0] | words[1]) == 0;
}

// Hands the `count` units (count >= 8) to store(at, eight) eight at a time,
// the last eight overlapping the ones before, and says true, when they are
// all plain text, 14..0x7F. Otherwise says false, having handed over at most
// the pieces before the first that is not. Up to sixteen units are checked
// together before any is handed over.
template <class StorePiece>
[[gnu::always_inline]] inline bool ForPlainPieces(const char16_t* units, std::size_t count, StorePiece&& store) {
  if (count <= 16) {
    const Units8 low = Load<Units8>(units);
    const Units8 high = Load<Units8>(units + count - 8);
    if (!AllPlain(NotPlain(low) | NotPlain(high))) return false;
    store(0, low);
    store(count - 8, high);
    return true;
  }
  const auto piece = [&](std::size_t at) {
    const Units8 eight = Load<Units8>(units + at);
    if (!AllPlain(NotPlain(eight))) return false;
    store(at, eight);
    return true;
  };
  for (std::size_t at = 0; at + 8 < count; at += 8)
    if (!piece(at)) return false;
  return piece(count - 8);
}

// Stores `count` units (count >= 8) into cells 0..count-1 of the row with the
// values, and says true, when they are all plain text, 14..0x7F. Otherwise
// says false, having stored at most the units before the first that is not.
inline bool StorePlainText(const CellRow& row, const char16_t* units, std::size_t count, const CellValues& values) {
  return ForPlainPieces(units, count, [&](std::size_t at, Units8 eight) { StoreEight(row, at, eight, values); });
}
// The same for the characters alone, `to` the first cell's: the other fields
// keep their values.
inline bool StorePlainChars(char16_t* to, const char16_t* units, std::size_t count) {
  return ForPlainPieces(units, count, [&](std::size_t at, Units8 eight) { Store(to + at, eight); });
}

// StorePlainText for fewer than eight units: four cells at a time, their units
// checked together as one word, each field stored two cells to a store; the
// rest one at a time. With charsOnly the other fields keep their values.
inline bool StoreShortPlainText(const CellRow& row, const char16_t* units, std::size_t count, std::uint32_t fore,
                                std::uint32_t back, std::uint32_t prompt, bool charsOnly) {
  char16_t* const chars = row.chars + row.first;
  std::uint32_t* const fores = row.fore + row.first;
  std::uint32_t* const backs = row.back + row.first;
  std::uint32_t* const prompts = row.prompt + row.first;
  std::size_t k = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kHighBits = 0xFF80FF80FF80FF80; // set in a unit from 0x80 on
    constexpr std::uint64_t kToBit7 = 0x0072007200720072;   // a unit below 0x80 plus this reaches bit 7 from 14 on
    constexpr std::uint64_t kBit7 = 0x0080008000800080;
    const auto twice = [](std::uint32_t value) { return value | static_cast<std::uint64_t>(value) << 32; };
    const std::uint64_t fore2 = twice(fore);
    const std::uint64_t back2 = twice(back);
    const std::uint64_t prompt2 = twice(prompt);
    for (; k + 4 <= count; k += 4) {
      const auto four = Load<std::uint64_t>(units + k);
      if ((four & kHighBits) != 0 || ((four + kToBit7) & kBit7) != kBit7) return false;
      Store(chars + k, four);
      if (charsOnly) continue;
      Store(fores + k, fore2);
      Store(fores + k + 2, fore2);
      Store(backs + k, back2);
      Store(backs + k + 2, back2);
      Store(prompts + k, prompt2);
      Store(prompts + k + 2, prompt2);
    }
  }
  for (; k < count; ++k) {
    const char16_t unit = units[k];
    if (unit < 14 || unit >= 0x80) return false;
    chars[k] = unit;
    if (charsOnly) continue;
    fores[k] = fore;
    backs[k] = back;
    prompts[k] = prompt;
  }
  return true;
}

// Entries top+1..bottom of the byte table `table` move up by one place and
// the former entry `top` goes to `bottom` (0 <= top <= bottom, any number of
// entries). No byte outside top..bottom is read or written. Fewer than 16
// entries moving take TurnUpFew.
[[gnu::always_inline]] inline void TurnUpFew(std::uint8_t* to, std::size_t count) {
  const std::uint8_t* const from = to + 1;
  const std::uint8_t leaving = to[0];
  // Two pieces of eight or of four entries, overlapping; or the few one by one.
  const auto inPieces = [&]<class Piece>(Piece) {
    const auto low = Load<Piece>(from);
    const auto high = Load<Piece>(from + count - sizeof(Piece));
    Store(to, low);
    Store(to + count - sizeof(Piece), high);
  };
  if (count >= 8) {
    inPieces(std::uint64_t{});
  } else if (count >= 4) {
    inPieces(std::uint32_t{});
  } else {
    // Up to three, each on its own (a loop here would become a call).
    if (count > 0) to[0] = from[0];
    if (count > 1) to[1] = from[1];
    if (count > 2) to[2] = from[2];
  }
  to[count] = leaving;
}
[[gnu::always_inline]] inline void TurnUp(int top, int bottom, std::uint8_t* table) {
  const std::size_t count = static_cast<std::size_t>(bottom - top);
  std::uint8_t* const to = table + top;
  if (count < 16) return TurnUpFew(to, count);
  const std::uint8_t leaving = to[0];
  // Pieces of sixteen from the front, each read before it is overwritten; the
  // last, which overlaps the one before it, read before any is written.
  const Bytes16 last = Load<Bytes16>(to + 1 + count - 16);
  if (count <= 32) {
    Store(to, Load<Bytes16>(to + 1));
  } else {
    for (std::size_t at = 0; at + 16 < count; at += 16) Store(to + at, Load<Bytes16>(to + 1 + at));
  }
  Store(to + count - 16, last);
  to[count] = leaving;
}

} // namespace vz::wide
