#include "control/paste_lines.h"

#include "control/keyboard.h"

namespace vz {

void PasteLines::Add(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    if (!lastOpen_) {
      lines_.push_back(Line{});
      lastOpen_ = true;
    }
    if (unit == u'\n' || unit == u'\r') {
      lines_.back().enter = true;
      lastOpen_ = false;
    } else if ((unit >= 0x20 && unit != 0x7F) || unit == u'\t') {
      lines_.back().text += unit;
    }
  }
}

PasteLines::Line PasteLines::Take() {
  Line line = std::move(lines_.front());
  lines_.pop_front();
  if (lines_.empty()) lastOpen_ = false;
  return line;
}

bool TypeNextPastedLine(PasteLines& paste, Keyboard& keyboard) {
  if (paste.Empty() || !keyboard.InputActive() || keyboard.ActiveKind() != InputKind::Line) return false;
  const PasteLines::Line line = paste.Take();
  for (const char16_t unit : line.text) keyboard.OnChar(unit);
  if (line.enter) keyboard.OnChar(u'\r');
  return true;
}

} // namespace vz
