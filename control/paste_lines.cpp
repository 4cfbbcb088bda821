/*
 * Queues pasted text with each line end reduced to a single CR, then types it into the keyboard
 * one line per line request.
 */
#include "control/paste_lines.h"

#include <string>

#include "interp/format.h"

namespace vz {

std::optional<std::u16string> PasteLines::Add(std::u16string_view text) {
  // Waiting() never exceeds kPasteLimit, so the subtraction cannot wrap. Units dropped below count
  // towards the limit as well.
  if (text.size() > kPasteLimit - Waiting()) {
    return u"The pasted text is longer than the " + DecimalText(static_cast<long>(kPasteLimit)) +
           u" characters a paste may hold. Nothing was pasted.";
  }
  for (const char16_t unit : text) {
    const bool lf = unit == u'\n';
    // afterCr_ outlives the call, so a CR LF split between two pastes still ends one line.
    if (lf && afterCr_) {
      afterCr_ = false;
      continue;
    }
    afterCr_ = unit == u'\r';
    if (lf || unit == u'\r') {
      units_ += kLineEnd;
    } else if ((unit >= 0x20 && unit != 0x7F) || unit == u'\t') {
      units_ += unit;
    }
  }
  return std::nullopt;
}

PasteLines::Line PasteLines::Take() {
  Line line;
  const std::size_t end = units_.find(kLineEnd, taken_);
  line.enter = end != std::u16string::npos;
  const std::size_t stop = line.enter ? end : units_.size();
  line.text.assign(units_, taken_, stop - taken_);
  taken_ = line.enter ? stop + 1 : stop;
  // Erasing moves the units that remain, so it waits until at least as many were typed: with 10000
  // held, until 5000.
  if (Empty()) {
    units_.clear();
    taken_ = 0;
  } else if (taken_ >= 4096 && 2 * taken_ >= units_.size()) {
    units_.erase(0, taken_); // what was typed gives its room back
    taken_ = 0;
  }
  return line;
}

bool PasteLines::TypeLine(Keyboard& keyboard) {
  if (Empty() || !keyboard.InputActive() || keyboard.ActiveKind() != InputKind::Line) return false;
  const Line line = Take();
  for (const char16_t unit : line.text) keyboard.OnChar(unit);
  if (line.enter) keyboard.OnChar(u'\r');
  return true;
}

} // namespace vz
