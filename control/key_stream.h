// Typed input as the keyboard, for every face: bytes decoded from UTF-8 (or units
// given whole) into one stream of UTF-16 units, read only when a key is wanted,
// and turned into key presses:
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

#include "platform/utf8.h"

namespace vz {

class Keyboard;

class ByteSource {
public:
  virtual ~ByteSource() = default;
  // Reads some bytes into `buffer`; 0 at the end of the input (or on an error).
  virtual std::size_t Read(std::span<std::uint8_t> buffer) = 0;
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
  KeyStream(ByteSource& source, std::u16string typedFirst = {}, std::function<void()> beforeRead = {});
  // A stream of these units and nothing more (none of them counts as scripted).
  explicit KeyStream(std::u16string_view units);

  // The next key press; nothing once the input is exhausted.
  std::optional<KeyPress> Next();
  // Whether no key press is left (reading the source when that is needed to know).
  bool Exhausted() { return !Have(0); }

private:
  // Makes unit pos_ + ahead available; false when the input ends first.
  bool Have(std::size_t ahead);

  ByteSource* source_ = nullptr; // null: the units are all there is
  std::function<void()> beforeRead_;
  Utf8Decoder decoder_;
  std::u16string units_;
  std::size_t pos_ = 0;
  std::size_t scriptedEnd_ = 0; // units before this index were given first
  bool ended_ = false;
};

// The virtual-key code of a unit taken as a key press: letters give their upper
// case (65..90); every other unit gives its own value (digits 48..57, Enter 13,
// space 32, tab 9, backspace 8, ESC 27, ...).
constexpr int VirtualKeyOf(char16_t unit) { return unit >= u'a' && unit <= u'z' ? unit - 32 : unit; }

// Hands a key press to the keyboard logic as the request it answers takes it: a
// cursor key as that key (a character request passes over it); in a key request
// a character as its key, except the cancel code; otherwise as the character.
void DeliverKey(Keyboard& keyboard, const KeyPress& press);

// Answers the request the keyboard has active with key presses from the stream,
// as many as it takes. False when the stream ran out first (the request then
// still waits).
bool AnswerFromStream(KeyStream& keys, Keyboard& keyboard);

} // namespace vz
