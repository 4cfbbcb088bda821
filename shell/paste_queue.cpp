/*
 * Splits text into lines as it is added, so a later Add can continue a line still open at the
 * back.
 */
#include "shell/paste_queue.h"

namespace vz::shell {

void PasteQueue::Add(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    const bool lineEnd = unit == u'\n' || unit == u'\r';
    // The LF ends the line, so "a\r\nb" queues "a" with Enter and "b" without.
    if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    if (!lastOpen_) {
      lines_.push_back(Line{});
      lastOpen_ = true;
    }
    if (lineEnd) {
      lines_.back().enter = true;
      lastOpen_ = false;
    } else if (unit >= 0x20 || unit == u'\t') {
      if (unit != 0x7F) lines_.back().text += unit;
    }
  }
}

PasteQueue::Line PasteQueue::Take() {
  Line line = std::move(lines_.front());
  lines_.pop_front();
  // With the open line taken, the next Add must start a fresh one.
  if (lines_.empty()) lastOpen_ = false;
  return line;
}

} // namespace vz::shell
