// The bytes a terminal sends for the keyboard, turned into key events as the
// console's keyboard logic takes them: the handheld's virtual-key code of a
// press and the characters it types, releases (where the terminal reports
// them), bracketed pastes, and the terminal's answers to the face's queries.
// Understands UTF-8, C0 controls, CSI and SS3 sequences of the common terminals
// (cursor keys, Home, End, Delete, function keys, with or without modifiers),
// the progressive keyboard protocol's CSI ... u reports and the modifyOtherKeys
// reports CSI 27 ; modifiers ; code ~. Pure: no terminal I/O.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/virtual_keys.h"

namespace vz::terminal {

struct InputEvent {
  enum class Type {
    Key,              // a press or a repeat: virtualKey (0: none) and the text it types
    Release,          // a key let go (only the progressive keyboard protocol says so)
    Paste,            // a bracketed paste, whole: text
    KeyboardProtocol, // the answer to CSI ? u: the protocol's flags in `flags`
    DeviceAttributes, // the answer to the primary device attributes query: `sixel`
    CellSize,         // the answer to CSI 16 t: a cell's size in pixels
    FocusOut,         // the terminal lost the keyboard focus
  };
  Type type = Type::Key;
  int virtualKey = 0;
  std::u16string text;
  bool control = false;
  bool alt = false;
  bool shift = false;  // with a key the report names by its modifiers (CSI n ; m ~)
  bool repeat = false; // a repeat of a key held down (protocol reports only)
  int flags = 0;
  bool sixel = false;                // DeviceAttributes: the terminal draws sixel images (attribute 4)
  int cellWidth = 0, cellHeight = 0; // CellSize
  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

// The virtual-key code of the key that types this character on a US keyboard
// (letters 65..90 in either case, digits, the symbols by the key carrying them),
// or 0 for a character no key of the handheld has.
int VirtualKeyOfCharacter(char32_t ch);

class InputDecoder {
public:
  // Decodes what it can of `bytes` (with what an earlier call left over) into
  // `out`; the start of a sequence cut by the end of the bytes is kept.
  void Feed(std::span<const std::uint8_t> bytes, std::vector<InputEvent>& out);
  void Feed(std::string_view bytes, std::vector<InputEvent>& out) {
    Feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), out);
  }
  // No byte has followed for a while: a lone ESC is the Esc key, and the bytes
  // of a sequence that never finished are dropped.
  void Timeout(std::vector<InputEvent>& out);
  // Whether bytes wait for the rest of their sequence (Timeout decides them).
  bool Waiting() const { return !pending_.empty() && !inPaste_; }
  // Whether a bracketed paste has begun and not ended.
  bool InPaste() const { return inPaste_; }
  // The end marker of a paste is taken as having come (it was lost): what
  // came of the paste is given out as the paste.
  void EndPaste(std::vector<InputEvent>& out);

private:
  // Decodes one event at the start of s; returns the bytes it took, 0
  // when more bytes are needed.
  std::size_t DecodeOne(std::string_view s, std::vector<InputEvent>& out);
  std::size_t DecodeEscape(std::string_view s, std::vector<InputEvent>& out);
  std::size_t DecodeCsi(std::string_view s, std::vector<InputEvent>& out);
  std::size_t TakePaste(std::string_view s, std::vector<InputEvent>& out);
  void KeepOfPaste(std::string_view bytes); // as much of them as a paste keeps
  void FinishPaste(std::vector<InputEvent>& out);

  std::string pending_;
  bool inPaste_ = false;
  std::string paste_;
};

} // namespace vz::terminal
