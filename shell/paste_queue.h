// Pasted text waiting to be typed: one line at each line request, each followed
// by Enter, so that a listing of any length is entered line by line with
// nothing dropped. A last line without its line end is typed without Enter.
#pragma once

#include <deque>
#include <string>
#include <string_view>

namespace vz::shell {

class PasteQueue {
public:
  // Appends text; CR LF and lone CRs count as line ends, and control
  // characters other than tab are left out (they would edit the screen).
  void Add(std::u16string_view text);
  void Clear() { lines_.clear(); }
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

} // namespace vz::shell
