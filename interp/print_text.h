// The compiled prints of literals, lone variables, ; and , (the print table of
// the statement cache) and the writing of their text into a line for the screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "interp/format.h"
#include "interp/tokens.h"
#include "platform/limits.h"

namespace vz {

// What ends a print statement: its line's end, a colon or a remark.
constexpr bool EndsPrint(std::uint8_t b) { return b == kTokEol || b == ':' || b == '\''; }
// What may follow a variable that print reads alone, as an item of its own.
constexpr bool EndsPrintItem(std::uint8_t b) { return EndsPrint(b) || b == ';' || b == ','; }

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
  // At least one item, none a tab, and the text of all fits one line: the form
  // has its own line, which holds the units of its leading literals (`leading`
  // items, `prefix` units) from the start, written once.
  bool oneLine = false;
  std::uint16_t prefix = 0;
  std::uint32_t leading = 0;
  std::uint32_t line = 0; // where its line starts among the print lines
  // A form of one line whose items are its leading literals and one variable:
  // that variable's item; of kind kText for any other.
  PrintItem value;
};

// The prints of the compiled program, numbered densely as they are compiled (a
// number fits 16 bits: a program area holds fewer prints); cleared with the
// steps whenever the program changes. The units of every literal follow each
// other, with a block of units behind the last; so do the lines of the forms of
// one line, each with room for all its text, its row end and a block.
class PrintTable {
public:
  const PrintForm& Form(std::uint16_t index) const { return forms_[index]; }
  const PrintItem* Items() const { return items_.data(); }
  const char16_t* Units() const { return units_.data(); }
  // The line of a form of one line, which its step writes after the prefix.
  char16_t* LineOf(const PrintForm& form) { return lines_.data() + form.line; }
  std::size_t Count() const { return forms_.size(); }
  // Adds the form of `items`, whose literals' `first` index `units`; its number.
  std::uint16_t Add(std::span<const PrintItem> items, std::u16string_view units, bool rowEnd);
  void Clear() {
    forms_.clear();
    items_.clear();
    units_.clear();
    unitsEnd_ = 0;
    lines_.clear();
  }

private:
  std::vector<PrintForm> forms_;
  std::vector<PrintItem> items_;
  std::vector<char16_t> units_;
  std::size_t unitsEnd_ = 0; // the end of the last literal's units
  std::vector<char16_t> lines_;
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
inline std::size_t WritePrintNumber(const PrintItem& variable, const std::int16_t* globals, const std::int16_t* locals,
                                    char16_t* at) {
  const int value = variable.kind == PrintItem::Kind::kGlobal ? globals[variable.var] : locals[variable.var];
  return FormatDecimalAt(value, std::span<char16_t, kNumberUnits>(at, kNumberUnits));
}

// The text of the items of a form of one line, written from `at` on; its end.
char16_t* WritePrintText(const PrintItem* item, const PrintItem* end, const char16_t* units,
                         const std::int16_t* globals, const std::int16_t* locals, char16_t* at);

} // namespace vz
