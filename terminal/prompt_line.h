// The text typed into the face's prompt line (a file name for Open, Save As
// and Run): insertion at a cursor, Backspace, Delete, Left, Right, Home, End.
// Control characters are never taken into the text.
#pragma once

#include <string>
#include <string_view>

namespace vz::terminal {

class PromptLine {
public:
  void Reset(std::u16string_view text = {}) {
    text_ = std::u16string(text);
    cursor_ = text_.size();
  }
  void Insert(std::u16string_view units);
  void Backspace();
  void Delete();
  void Left() {
    if (cursor_ > 0) --cursor_;
  }
  void Right() {
    if (cursor_ < text_.size()) ++cursor_;
  }
  void Home() { cursor_ = 0; }
  void End() { cursor_ = text_.size(); }

  const std::u16string& Text() const { return text_; }
  std::size_t Cursor() const { return cursor_; }

private:
  std::u16string text_;
  std::size_t cursor_ = 0;
};

} // namespace vz::terminal
