// Pasted text waiting to be typed: one line at each line request, each followed
// by Enter, so that a listing of any length is entered line by line with
// nothing dropped (every face pastes through it). A last line without its line
// end is typed without Enter. CR LF, lone CRs and LFs are line ends; control
// characters other than tab are left out (they would edit the screen).
//
// What waits is held as one run of units, two bytes each, and never more than
// kPasteLimit of them: a paste that would take the queue past it is refused
// whole, so a clipboard of any size costs a bounded amount of memory.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "control/keyboard.h"
#include "platform/limits.h"

namespace vz {

// The most units a paste (with what is still waiting) may hold: a few times
// the program area, far more than any listing of a program that fits.
inline constexpr std::size_t kPasteLimit = 4 * static_cast<std::size_t>(kProgramAreaSize);

class PasteLines {
public:
  // Queues the text; when it does not fit the limit nothing is queued and the
  // message that says so is returned.
  [[nodiscard]] std::optional<std::u16string> Add(std::u16string_view text);
  void Clear() {
    units_.clear();
    taken_ = 0;
    afterCr_ = false;
  }
  bool Empty() const { return taken_ == units_.size(); }
  std::size_t Waiting() const { return units_.size() - taken_; } // units, line ends included

  struct Line {
    std::u16string text;
    bool enter = false;
  };
  // The next line to type; only when not Empty().
  Line Take();

  // Types the next line into the keyboard when it has a line request active
  // and a line waits; whether it did.
  bool TypeLine(Keyboard& keyboard);

private:
  static constexpr char16_t kLineEnd = u'\r'; // the one control unit units_ holds
  std::u16string units_;
  std::size_t taken_ = 0; // units_ before this have been typed
  bool afterCr_ = false;  // the last unit added was a CR: an LF next ends no line
};

} // namespace vz
