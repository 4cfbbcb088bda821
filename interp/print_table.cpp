/*
 * Turns the items of a compiled print into a stored form and writes out their text. Add appends to
 * vectors shared by all forms and links them by index, so the links survive a vector's growth.
 * Text that fits one line gets a line with its leading literals already filled in.
 */
#include <algorithm>

#include "interp/print_text.h"

namespace vz {

std::uint16_t PrintTable::Add(std::span<const PrintItem> items, std::u16string_view units, bool rowEnd) {
  const auto unitsAt = static_cast<std::uint32_t>(unitsEnd_);
  units_.resize(unitsEnd_ + units.size() + kPrintUnitBlock);
  std::copy(units.begin(), units.end(), units_.begin() + static_cast<std::ptrdiff_t>(unitsEnd_));
  unitsEnd_ += units.size();
  PrintForm form;
  form.firstItem = static_cast<std::uint32_t>(items_.size());
  form.items = static_cast<std::uint32_t>(items.size());
  form.rowEnd = rowEnd;
  std::size_t room = 0; // the most units the items write
  bool tab = false;
  for (PrintItem item : items) {
    if (item.kind == PrintItem::Kind::kText) item.first += unitsAt;
    room += item.kind == PrintItem::Kind::kText ? item.count : kNumberUnits;
    tab = tab || item.kind == PrintItem::Kind::kTab;
    items_.push_back(item);
  }
  form.oneLine = !items.empty() && !tab && room <= kPrintLineRoom;
  if (form.oneLine) {
    form.line = static_cast<std::uint32_t>(lines_.size());
    for (; form.leading < items.size() && items[form.leading].kind == PrintItem::Kind::kText; ++form.leading) {
      const PrintItem& literal = items[form.leading];
      lines_.insert(lines_.end(), units.begin() + literal.first, units.begin() + literal.first + literal.count);
      form.prefix = static_cast<std::uint16_t>(form.prefix + literal.count);
    }
    lines_.resize(form.line + room + 1 + kPrintUnitBlock);
    // For the literal A= and then a variable, leading is 1 and prefix 2, so the variable becomes
    // value; with literals alone, value stays kText.
    if (form.leading + 1 == items.size()) form.value = items.back();
  }
  forms_.push_back(form);
  return static_cast<std::uint16_t>(forms_.size() - 1);
}

char16_t* WritePrintText(const PrintItem* item, const PrintItem* end, const char16_t* units,
                         const std::int16_t* globals, const std::int16_t* locals, char16_t* at) {
  // Items go left to right because a literal's block copy may spill past its end, where the next
  // item overwrites it. A tab must not come here: whatever is not kText is written as a variable.
  for (; item != end; ++item)
    at += item->kind == PrintItem::Kind::kText ? WritePrintLiteral(*item, units, at)
                                               : WritePrintNumber(*item, globals, locals, at);
  return at;
}

} // namespace vz
