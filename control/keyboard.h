// The UI side of the input protocol: turns an input request into an active
// request with a blinking cursor, turns character and key messages into answers,
// types injected command text (type-ahead) at the next request, and raises the
// break request that stops a running program. UI thread only.
#pragma once

#include <array>
#include <string_view>

#include "console/line_editor.h"
#include "console/screen.h"
#include "control/input_channel.h"
#include "control/ui_port.h"
#include "interp/attention.h"
#include "platform/limits.h"

namespace vz {

class Keyboard {
public:
  Keyboard(Screen& screen, InputChannel& channel, UiPort& ui, AttentionWord& attention)
      : screen_(screen), editor_(screen), channel_(channel), ui_(ui), attention_(attention) {}

  // The interpreter posted a request of this kind.
  void OnInputRequest(InputKind kind);
  // A character message (a typed character, or the posted cancel code).
  void OnChar(char16_t ch);
  // A key-down message with its virtual-key code.
  void OnKeyDown(int virtualKey);
  // One step of the cursor blink (the 500 ms timer), only while input is active.
  void BlinkTick();
  // The cursor shows at its place at once and its blink period starts afresh
  // there (the timer is started again), so that it never trails typing: a face
  // calls it after a key or a click that moved the cursor. Only while input is active.
  void ShowCursor();
  // A click on a cell: at a line request the cursor goes there, as the cursor
  // keys could take it, and shows at once; ignored otherwise.
  void PointAt(int column, int row);

  // Queues text to be typed at the next request and raises the break request; a
  // pending request is answered with the cancel code first. Returns false, and
  // changes nothing, when the text does not fit the type-ahead buffer.
  bool InjectCommand(std::u16string_view text);

  bool InputActive() const { return inputActive_; }
  InputKind ActiveKind() const { return kind_; }
  LineEditor& Editor() { return editor_; }

private:
  void Answer(char16_t unit); // a one-unit answer, then deactivation
  void Deactivate();
  void BlinkFollowCursor();

  Screen& screen_;
  LineEditor editor_;
  InputChannel& channel_;
  UiPort& ui_;
  AttentionWord& attention_; // the interpreter's, where a break is asked for
  std::array<char16_t, kTypeAheadCapacity + 1> typeAhead_{};
  int typeAheadLength_ = 0;
  bool inputActive_ = false;
  InputKind kind_ = InputKind::Line;
};

} // namespace vz
