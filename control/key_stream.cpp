/*
 * Answers keyboard requests from a buffered stream: AnswerFromStream pulls presses through Next,
 * which relies on Have for each unit and its lookahead, and DeliverKey routes them to the
 * keyboard. The source is read only when the buffer lacks a wanted unit, so a read can block in
 * the middle of a press. Have may also shift the buffer, so an index into units_ holds only until
 * its next call.
 */
#include "control/key_stream.h"

#include <array>

#include "console/line_editor.h"
#include "control/keyboard.h"

namespace vz {

KeyStream::KeyStream(ByteSource& source, std::u16string typedFirst, std::function<void()> beforeRead)
    : source_(&source),
      beforeRead_(std::move(beforeRead)),
      units_(std::move(typedFirst)),
      scriptedEnd_(units_.size()) {}

KeyStream::KeyStream(std::u16string_view units) : units_(units), ended_(true) {}

bool KeyStream::Have(std::size_t ahead) {
  // One read may complete no unit, as when it ends inside a multi-byte sequence.
  while (pos_ + ahead >= units_.size()) {
    if (ended_) return false;
    // Drop what has been consumed before the buffer grows again.
    if (pos_ >= 4096) {
      units_.erase(0, pos_);
      // With pos_ 5000 and scriptedEnd_ 6000, 1000 scripted units remain.
      scriptedEnd_ = scriptedEnd_ > pos_ ? scriptedEnd_ - pos_ : 0;
      pos_ = 0;
    }
    if (source_ == nullptr) {
      ended_ = true;
      return false;
    }
    if (beforeRead_) beforeRead_();
    std::array<std::uint8_t, 1 << 14> bytes;
    const std::size_t n = source_->Read(bytes);
    ended_ = n == 0;
    decoder_.Feed(std::span(bytes.data(), n), ended_, units_);
  }
  return true;
}

std::optional<KeyPress> KeyStream::Next() {
  if (!Have(0)) return std::nullopt;
  KeyPress press;
  press.scripted = pos_ < scriptedEnd_;
  char16_t unit = units_[pos_++];
  if (unit == 13 && Have(0) && units_[pos_] == 10) unit = units_[pos_++];
  if (unit == 10) {
    press.unit = 13;
    return press;
  }
  // An ESC waits for two more units or the end of input. ESC [ Z consumes only the ESC; [ and Z
  // follow as characters.
  if (unit == 27 && Have(1) && units_[pos_] == u'[') {
    static constexpr std::array<int, 4> kCursorKeys = {vk::kUp, vk::kDown, vk::kRight, vk::kLeft};
    const char16_t final = units_[pos_ + 1];
    if (final >= u'A' && final <= u'D') {
      pos_ += 2;
      press.type = KeyPress::Type::Cursor;
      press.virtualKey = kCursorKeys[static_cast<std::size_t>(final - u'A')];
      return press;
    }
  }
  press.unit = unit;
  return press;
}

void DeliverKey(Keyboard& keyboard, const KeyPress& press) {
  if (press.type == KeyPress::Type::Cursor) {
    keyboard.OnKeyDown(press.virtualKey); // a character request skips it
  } else if (keyboard.ActiveKind() == InputKind::Key && press.unit != kCancelCode) {
    // Here 'a' (97) answers as 65; OnChar would drop it in a key request.
    keyboard.OnKeyDown(VirtualKeyOf(press.unit));
  } else {
    keyboard.OnChar(press.unit);
  }
}

bool AnswerFromStream(KeyStream& keys, Keyboard& keyboard) {
  // Checked before each Next, so units typed beyond the answer stay for the next request.
  while (keyboard.InputActive()) {
    const std::optional<KeyPress> press = keys.Next();
    if (!press) return false;
    DeliverKey(keyboard, *press);
  }
  return true;
}

} // namespace vz
