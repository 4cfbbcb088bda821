// A compiled print's items and the writing of their text into a line: what the
// statement cache holds of a print of literals, lone variables, ; and , and what
// its step writes for the screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "interp/format.h"
#include "platform/limits.h"

namespace vz {

// A print's items in order, as its routine reads them. A literal holds the units
// that the routine copies out of the program (cut as it cuts them); a variable
// is one the routine reads alone (followed by ;, , or the statement's end); a tab
// is a comma. The ; between items are no items.
struct PrintItem {
  enum class Kind : std::uint8_t { kText, kGlobal, kLocal, kTab };
  Kind kind = Kind::kText;
  std::uint8_t var = 0;    // kGlobal, kLocal: the variable's number
  std::uint16_t count = 0; // kText: its units
  std::uint32_t first = 0; // kText: where its units start among the print units
};

// A line of a print's text before its row end: room for a literal after a
// number, or a number after a literal (as the print routine's own line has).
inline constexpr std::size_t kPrintLineRoom = kSourceLineSize + kNumberUnits;
// A literal's units are copied in blocks of this many, some past its end: the
// print units always have a block after the last literal's, and a line has one
// after its room and the place of its row end.
inline constexpr std::size_t kPrintUnitBlock = 8;
using PrintLineBuffer = std::array<char16_t, kPrintLineRoom + 1 + kPrintUnitBlock>;

struct PrintForm {
  std::uint32_t firstItem = 0; // among the print items
  std::uint32_t items = 0;
  // The statement's end follows a value or comes without any item: the row ends
  // (not after a ; or , at its end).
  bool rowEnd = false;
  // At least one item, none a tab, and the text of all fits one line.
  bool oneLine = false;
};

// Writes a literal's units at `at`; their count.
inline std::size_t WritePrintLiteral(const PrintItem& literal, const char16_t* units, char16_t* at) {
  const char16_t* const from = units + literal.first;
  for (std::size_t i = 0; i < literal.count; i += kPrintUnitBlock)
    std::memcpy(at + i, from + i, kPrintUnitBlock * sizeof(char16_t));
  return literal.count;
}

// Writes a variable's value as print writes a number at `at` (kNumberUnits of
// room); the count of units.
inline std::size_t WritePrintNumber(const PrintItem& variable, const std::int16_t* globals,
                                    const std::int16_t* locals, char16_t* at) {
  const int value = variable.kind == PrintItem::Kind::kGlobal ? globals[variable.var] : locals[variable.var];
  return FormatDecimalAt(value, std::span<char16_t, kNumberUnits>(at, kNumberUnits));
}

// The text of a form that is one line, written from the start of `line`; its
// count of units.
inline std::size_t WritePrintText(const PrintItem* item, const PrintItem* end, const char16_t* units,
                                  const std::int16_t* globals, const std::int16_t* locals, char16_t* line) {
  char16_t* at = line;
  for (; item != end; ++item)
    at += item->kind == PrintItem::Kind::kText ? WritePrintLiteral(*item, units, at)
                                               : WritePrintNumber(*item, globals, locals, at);
  return static_cast<std::size_t>(at - line);
}

} // namespace vz
