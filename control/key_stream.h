// Standard input as the keyboard: bytes decoded from UTF-8 into one stream of
// UTF-16 units, read only when a key is wanted, and turned into key presses:
//   LF -> Enter (the character 13); a CR directly before an LF is dropped;
//   ESC [ A / B / C / D -> the cursor keys Up, Down, Right, Left;
//   any other unit, a lone ESC included -> that character.
// Units given to the constructor come first, as if typed before the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "headless/utf8.h"

namespace vz::headless {

class ByteSource {
public:
  virtual ~ByteSource() = default;
  // Reads some bytes into `buffer`; 0 at the end of the input (or on an error).
  virtual std::size_t Read(std::span<std::uint8_t> buffer) = 0;
};

class FdSource final : public ByteSource {
public:
  explicit FdSource(int fd) : fd_(fd) {}
  std::size_t Read(std::span<std::uint8_t> buffer) override;
  // A read interrupted by a signal gives the cancel code (3) instead of retrying.
  void SetInterruptIsCancel(bool cancel) { interruptIsCancel_ = cancel; }

private:
  int fd_;
  bool interruptIsCancel_ = false;
};

struct KeyPress {
  enum class Type { Char, Cursor };
  Type type = Type::Char;
  char16_t unit = 0;     // Char
  int virtualKey = 0;    // Cursor: 37..40
  bool scripted = false; // from the units given first, not from the input
};

class KeyStream {
public:
  // beforeRead runs before each read of the source (which may block).
  KeyStream(ByteSource& source, std::u16string typedFirst = {},
            std::function<void()> beforeRead = {});

  // The next key press; nothing once the input is exhausted.
  std::optional<KeyPress> Next();

private:
  // Makes unit pos_ + ahead available; false when the input ends first.
  bool Have(std::size_t ahead);

  ByteSource& source_;
  std::function<void()> beforeRead_;
  Utf8Decoder decoder_;
  std::u16string units_;
  std::size_t pos_ = 0;
  std::size_t scriptedEnd_ = 0;   // units before this index were given first
  bool ended_ = false;
};

// The virtual-key code of a unit taken as a key press: letters give their upper
// case (65..90); every other unit gives its own value (digits 48..57, Enter 13,
// space 32, tab 9, backspace 8, ESC 27, ...).
constexpr int VirtualKeyOf(char16_t unit) {
  return unit >= u'a' && unit <= u'z' ? unit - 32 : unit;
}

} // namespace vz::headless
