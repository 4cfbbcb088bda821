// Pasted text waiting to be typed: one line at each line request, each followed
// by Enter, so that a listing of any length is entered line by line with
// nothing dropped (both faces paste through it). A last line without its line end is
// typed without Enter. CR LF, lone CRs and LFs are line ends; control
// characters other than tab are left out (they would edit the screen).
#pragma once

#include <deque>
#include <string>
#include <string_view>

namespace vz {

class Keyboard;

class PasteLines {
public:
  void Add(std::u16string_view text);
  void Clear() {
    lines_.clear();
    lastOpen_ = false;
  }
  bool Empty() const { return lines_.empty(); }

  struct Line {
    std::u16string text;
    bool enter = false;
  };
  // The next line to type; only when not Empty().
  Line Take();

private:
  std::deque<Line> lines_;
  bool lastOpen_ = false; // the last queued line has no line end yet
};

// Types the next pasted line (and its Enter, where the paste has a line end)
// when the keyboard waits for a line; whether it typed one. A face calls it
// when text is pasted and at every line request.
bool TypeNextPastedLine(PasteLines& paste, Keyboard& keyboard);

} // namespace vz
