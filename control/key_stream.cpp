#include "headless/key_stream.h"

#include <array>
#include <cerrno>
#include <unistd.h>

#include "console/line_editor.h"

namespace vz::headless {

std::size_t FdSource::Read(std::span<std::uint8_t> buffer) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return 0;
    // An interrupt (Ctrl-C on a terminal) is read as the cancel code.
    if (interruptIsCancel_ && !buffer.empty()) {
      buffer[0] = 0x03;
      return 1;
    }
  }
}

KeyStream::KeyStream(ByteSource& source, std::u16string typedFirst, std::function<void()> beforeRead)
    : source_(source), beforeRead_(std::move(beforeRead)), units_(std::move(typedFirst)),
      scriptedEnd_(units_.size()) {}

bool KeyStream::Have(std::size_t ahead) {
  while (pos_ + ahead >= units_.size()) {
    if (ended_) return false;
    // Drop what has been consumed before the buffer grows again.
    if (pos_ >= 4096) {
      units_.erase(0, pos_);
      scriptedEnd_ = scriptedEnd_ > pos_ ? scriptedEnd_ - pos_ : 0;
      pos_ = 0;
    }
    if (beforeRead_) beforeRead_();
    std::array<std::uint8_t, 1 << 14> bytes;
    const std::size_t n = source_.Read(bytes);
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
  if (unit == 27 && Have(1) && units_[pos_] == u'[') {
    static constexpr std::array<int, 4> kCursorKeys = {kVkUp, kVkDown, kVkRight, kVkLeft};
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

} // namespace vz::headless
