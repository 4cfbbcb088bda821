// Standard input as keystrokes, under the rules of the batch session: the
// units are consumed only when the interpreter asks for input; LF is Enter (a
// CR right before it is dropped); ESC [ A..D are the cursor keys; in a key
// request a character stands for its key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "control/keyboard.h"

namespace vz::shell {

class KeyStream {
public:
  explicit KeyStream(std::u16string_view units);

  struct Stroke {
    bool key = false;   // a key press (virtual-key code) rather than a character
    int code = 0;
  };
  std::optional<Stroke> Next();
  bool Exhausted() const { return position_ >= units_.size(); }

  // Answers the request that the keyboard has just activated, taking as many
  // strokes as it needs. Returns false when the stream ran out first (the
  // request is then still waiting).
  bool Answer(Keyboard& keyboard);

private:
  std::u16string units_;
  std::size_t position_ = 0;
};

} // namespace vz::shell
