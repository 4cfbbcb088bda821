#include "console/glyph.h"

#include <array>

namespace vz {

namespace {

inline constexpr char16_t kFirstMapped = 0x20;
inline constexpr char16_t kLastMapped = 0x7E;
inline constexpr char16_t kFullWidthOffset = 0xFEE0;

// Glyphs of 0x20..0x7E: the full-width forms, except the four characters whose
// console glyph is another one.
constexpr std::array<char16_t, kLastMapped - kFirstMapped + 1> MakeFullWidthTable() {
  std::array<char16_t, kLastMapped - kFirstMapped + 1> table{};
  for (char16_t ch = kFirstMapped; ch <= kLastMapped; ++ch) {
    table[ch - kFirstMapped] = static_cast<char16_t>(ch + kFullWidthOffset);
  }
  table[u' ' - kFirstMapped] = u'\u3000';  // ideographic space
  table[u'"' - kFirstMapped] = u'\u201D';  // right double quotation mark
  table[u'\'' - kFirstMapped] = u'\u2019'; // right single quotation mark
  table[u'\\' - kFirstMapped] = u'\uFFE5'; // full-width yen sign
  return table;
}

inline constexpr auto kFullWidthTable = MakeFullWidthTable();

} // namespace

char16_t MapGlyph(char16_t ch) {
  if (ch < kFirstMapped || ch > kLastMapped) return ch;
  return kFullWidthTable[ch - kFirstMapped];
}

} // namespace vz
