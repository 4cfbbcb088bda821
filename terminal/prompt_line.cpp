/*
 * Edits text_ in UTF-16 units around cursor_, which stays within 0..text_.size().
 */
#include "terminal/prompt_line.h"

namespace vz::terminal {

void PromptLine::Insert(std::u16string_view units) {
  for (const char16_t unit : units) {
    if (unit < 0x20 || unit == 0x7F) continue;
    text_.insert(text_.begin() + static_cast<std::ptrdiff_t>(cursor_), unit);
    ++cursor_;
  }
}

void PromptLine::Backspace() {
  if (cursor_ == 0) return;
  --cursor_;
  text_.erase(cursor_, 1);
}

void PromptLine::Delete() {
  // The cursor stays put, now before the unit that followed.
  if (cursor_ < text_.size()) text_.erase(cursor_, 1);
}

} // namespace vz::terminal
