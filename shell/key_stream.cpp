/*
 * Feeds a fixed run of units to the keyboard as strokes. The constructor settles the line ends
 * once, Next moves the shared position forward through the copy, and Answer pulls strokes until
 * the active request is satisfied or the units run out.
 */
#include "shell/key_stream.h"

namespace vz::shell {

namespace {

constexpr char16_t kEscape = 27;

int CursorKey(char16_t letter) {
  switch (letter) {
    case u'A': return kVkUp;
    case u'B': return kVkDown;
    case u'C': return kVkRight;
    case u'D': return kVkLeft;
    default: return 0;
  }
}

// The key that types a character, for a key request.
int KeyOf(int unit) {
  // Letter keys have the codes of the capitals, so a (97) becomes 65.
  if (unit >= u'a' && unit <= u'z') return unit - u'a' + u'A';
  return unit;
}

} // namespace

KeyStream::KeyStream(std::u16string_view units) {
  units_.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (units[i] == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n') continue;
    units_ += units[i];
  }
}

std::optional<KeyStream::Stroke> KeyStream::Next() {
  if (Exhausted()) return std::nullopt;
  const char16_t unit = units_[position_++];
  // Both units after ESC must be there and the letter must be A to D; otherwise ESC comes alone as
  // 27 and the rest follows as ordinary characters.
  if (unit == kEscape && position_ + 1 < units_.size() && units_[position_] == u'[' &&
      CursorKey(units_[position_ + 1]) != 0) {
    const int key = CursorKey(units_[position_ + 1]);
    position_ += 2;
    return Stroke{true, key};
  }
  if (unit == u'\n') return Stroke{false, u'\r'};
  return Stroke{false, unit};
}

bool KeyStream::Answer(Keyboard& keyboard) {
  while (keyboard.InputActive()) {
    const auto stroke = Next();
    if (!stroke) return false;
    switch (keyboard.ActiveKind()) {
      case InputKind::Line:
        if (stroke->key) {
          keyboard.OnKeyDown(stroke->code);
        } else {
          keyboard.OnChar(static_cast<char16_t>(stroke->code));
        }
        break;
      case InputKind::Char:
        // A cursor key has no character to give, so it is used up and the loop takes the next
        // stroke.
        if (!stroke->key) keyboard.OnChar(static_cast<char16_t>(stroke->code));
        break;
      case InputKind::Key:
        if (stroke->key) {
          keyboard.OnKeyDown(stroke->code);
        } else if (stroke->code == kCancelCode) {
          keyboard.OnChar(kCancelCode);
        } else {
          keyboard.OnKeyDown(KeyOf(stroke->code));
        }
        break;
    }
  }
  return true;
}

} // namespace vz::shell
