#include "control/keyboard.h"

#include <algorithm>
#include <span>

#include "platform/limits.h"

namespace vz {

static_assert(kLineCapacity == kSourceLineSize, "the line editor gathers console lines");

void Keyboard::OnInputRequest(InputKind kind) {
  if (typeAheadLength_ > 0) {
    // Typed exactly as if from the keyboard; the text's CR answers the request.
    // Typing stops there: once answered, the screen belongs to the interpreter.
    const auto text = std::span(typeAhead_).first(static_cast<std::size_t>(typeAheadLength_));
    typeAheadLength_ = 0;
    for (const char16_t unit : text) {
      if (editor_.Key(unit, channel_.Buffer())) {
        typeAhead_[0] = 0;
        channel_.AnswerInput();
        return;
      }
    }
    typeAhead_[0] = 0;
    // A text without its CR leaves the request open: the keyboard finishes it.
  }
  inputActive_ = true;
  screen_.blinkColumn = screen_.cursorColumn;
  screen_.blinkRow = screen_.cursorRow;
  kind_ = kind;
  ui_.StartBlinkTimer();
}

void Keyboard::Deactivate() {
  inputActive_ = false;
  ui_.StopBlinkTimer();
  screen_.blinkOn = false;
  if (screen_.blinkRow >= 0) ui_.RepaintCell(screen_.blinkColumn, screen_.blinkRow);
}

// The request ends on the UI side before the answer is handed over, so that the
// blink fields are never touched while the interpreter runs again.
void Keyboard::Answer(char16_t unit) {
  auto& buffer = channel_.Buffer();
  buffer[0] = unit;
  buffer[1] = 0;
  Deactivate();
  channel_.AnswerInput();
}

void Keyboard::OnChar(char16_t ch) {
  if (!inputActive_) return;
  if (ch == kCancelCode) {
    Answer(kCancelCode);
    return;
  }
  switch (kind_) {
  case InputKind::Char: Answer(ch); break;
  case InputKind::Line:
    if (editor_.Key(ch, channel_.Buffer())) {
      Deactivate();
      channel_.AnswerInput();
    }
    break;
  case InputKind::Key: break;
  }
}

void Keyboard::OnKeyDown(int virtualKey) {
  if (!inputActive_) return;
  switch (kind_) {
  case InputKind::Key: Answer(static_cast<char16_t>(virtualKey & 0xFFFF)); break;
  case InputKind::Line: editor_.CursorKey(virtualKey); break;
  case InputKind::Char: break;
  }
}

// The blink cell moves to the cursor, if it moved; the old cell is shown normally again.
void Keyboard::BlinkFollowCursor() {
  if (screen_.blinkColumn != screen_.cursorColumn || screen_.blinkRow != screen_.cursorRow) {
    screen_.blinkOn = false;
    if (screen_.blinkRow >= 0) ui_.RepaintCell(screen_.blinkColumn, screen_.blinkRow);
    screen_.blinkColumn = screen_.cursorColumn;
    screen_.blinkRow = screen_.cursorRow;
  }
}

void Keyboard::BlinkTick() {
  if (!inputActive_) return;
  BlinkFollowCursor();
  screen_.blinkOn = !screen_.blinkOn;
  if (screen_.blinkRow >= 0) ui_.RepaintCell(screen_.blinkColumn, screen_.blinkRow);
}

void Keyboard::ShowCursor() {
  if (!inputActive_) return;
  BlinkFollowCursor();
  screen_.blinkOn = true;
  if (screen_.blinkRow >= 0) ui_.RepaintCell(screen_.blinkColumn, screen_.blinkRow);
  ui_.StartBlinkTimer();
}

void Keyboard::PointAt(int column, int row) {
  if (!inputActive_ || kind_ != InputKind::Line) return;
  if (column < 0 || row < 0 || column >= screen_.columns || row >= screen_.rows) return;
  screen_.SetCursor(column, row);
  ShowCursor();
}

bool Keyboard::InjectCommand(std::u16string_view text) {
  text = text.substr(0, std::min(text.size(), text.find(char16_t{0})));
  if (text.size() > static_cast<std::size_t>(kTypeAheadCapacity)) return false;
  // The command must fit one console line, or the line editor would enter only
  // its start: its text without the leading form feed and the final CR.
  std::u16string_view line = text;
  if (!line.empty() && line.front() == u'\f') line.remove_prefix(1);
  if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
  if (line.size() > static_cast<std::size_t>(kLineCapacity - 1)) return false;
  if (inputActive_) ui_.PostChar(kCancelCode);
  RequestBreak(attention_);
  std::copy(text.begin(), text.end(), typeAhead_.begin());
  typeAheadLength_ = static_cast<int>(text.size());
  typeAhead_[text.size()] = 0;
  return true;
}

} // namespace vz
