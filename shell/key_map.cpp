#include "shell/key_map.h"

#include "shell/qt_text.h"

namespace vz::shell {

namespace {

struct KeyCode {
  int qtKey;
  int virtualKey;
};

// Keys whose code does not follow from their letter or digit. Shifted symbols
// give the code of the key that carries them on a US keyboard.
constexpr KeyCode kKeyCodes[] = {
    {Qt::Key_Backspace, vk::kBack},
    {Qt::Key_Tab, vk::kTab},
    {Qt::Key_Backtab, vk::kTab},
    {Qt::Key_Return, vk::kReturn},
    {Qt::Key_Enter, vk::kReturn},
    {Qt::Key_Shift, vk::kShift},
    {Qt::Key_Control, vk::kControl},
    {Qt::Key_Alt, vk::kMenu},
    {Qt::Key_AltGr, vk::kMenu},
    {Qt::Key_Pause, vk::kPause},
    {Qt::Key_CapsLock, vk::kCapital},
    {Qt::Key_Escape, vk::kEscape},
    {Qt::Key_Space, vk::kSpace},
    {Qt::Key_PageUp, vk::kPrior},
    {Qt::Key_PageDown, vk::kNext},
    {Qt::Key_End, vk::kEnd},
    {Qt::Key_Home, vk::kHome},
    {Qt::Key_Left, vk::kLeft},
    {Qt::Key_Up, vk::kUp},
    {Qt::Key_Right, vk::kRight},
    {Qt::Key_Down, vk::kDown},
    {Qt::Key_Print, vk::kSnapshot},
    {Qt::Key_Insert, vk::kInsert},
    {Qt::Key_Delete, vk::kDelete},
    {Qt::Key_Help, vk::kHelp},
    {Qt::Key_Meta, vk::kLeftSystemKey},
    {Qt::Key_Super_L, vk::kLeftSystemKey},
    {Qt::Key_Super_R, vk::kLeftSystemKey + 1},
    {Qt::Key_Menu, vk::kApps},
    {Qt::Key_NumLock, vk::kNumLock},
    {Qt::Key_ScrollLock, vk::kScroll},
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
    {Qt::Key_Semicolon, 186},
    {Qt::Key_Colon, 186},
    {Qt::Key_Equal, 187},
    {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},
    {Qt::Key_Less, 188},
    {Qt::Key_Minus, 189},
    {Qt::Key_Underscore, 189},
    {Qt::Key_Period, 190},
    {Qt::Key_Greater, 190},
    {Qt::Key_Slash, 191},
    {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_AsciiTilde, 192},
    {Qt::Key_BracketLeft, 219},
    {Qt::Key_BraceLeft, 219},
    {Qt::Key_Backslash, 220},
    {Qt::Key_Bar, 220},
    {Qt::Key_BracketRight, 221},
    {Qt::Key_BraceRight, 221},
    {Qt::Key_Apostrophe, 222},
    {Qt::Key_QuoteDbl, 222},
};

// The keypad's own codes, for keys that come with the keypad modifier.
constexpr KeyCode kKeypadCodes[] = {
    {Qt::Key_Asterisk, vk::kMultiply}, {Qt::Key_Plus, vk::kAdd},     {Qt::Key_Minus, vk::kSubtract},
    {Qt::Key_Period, vk::kDecimal},    {Qt::Key_Slash, vk::kDivide}, {Qt::Key_Enter, vk::kReturn},
};

bool ControlOnly(Qt::KeyboardModifiers modifiers) {
  return (modifiers & Qt::ControlModifier) && !(modifiers & (Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

std::optional<int> VirtualKey(int qtKey, Qt::KeyboardModifiers modifiers) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  const bool keypad = modifiers & Qt::KeypadModifier;
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) { return (keypad ? vk::kNumpad0 : '0') + (qtKey - Qt::Key_0); }
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return vk::kF1 + (qtKey - Qt::Key_F1);
  if (keypad) {
    for (const KeyCode& code : kKeypadCodes) {
      if (code.qtKey == qtKey) return code.virtualKey;
    }
  }
  for (const KeyCode& code : kKeyCodes) {
    if (code.qtKey == qtKey) return code.virtualKey;
  }
  return std::nullopt;
}

std::u16string TypedCharacters(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text, InputKind kind) {
  const bool line = kind == InputKind::Line;
  switch (qtKey) {
  case Qt::Key_Return:
  case Qt::Key_Enter: return u"\r";
  case Qt::Key_Backspace: return u"\b";
  case Qt::Key_Tab:
  case Qt::Key_Backtab: return u"\t";
  case Qt::Key_Escape: return line ? u"" : u"\x1b";
  default: break;
  }
  if (ControlOnly(modifiers)) {
    // Ctrl+J is a line feed elsewhere; the console takes no line feed, so it is Enter.
    if (qtKey == Qt::Key_J) return u"\r";
    if (qtKey == Qt::Key_Z && line) return {};
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
      return std::u16string(1, static_cast<char16_t>(qtKey - Qt::Key_A + 1));
    }
    return {}; // Ctrl with anything else types nothing
  }
  if (text.isEmpty()) return {};
  std::u16string units = ToU16(text);
  // Keys that type no character of their own (cursor keys, Delete) may still
  // carry a control code in their text; the console gets none of those.
  if (units.size() == 1 && (units[0] == 0x7F || (units[0] < 0x20))) return {};
  return units;
}

Accelerator AcceleratorFor(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeKey,
                           std::optional<InputKind> pending) {
  // Pause, and Ctrl+Break, which keyboards send as Pause with Ctrl, as Cancel, or
  // as a key Qt does not name with the Break keysym.
  const bool unnamed = qtKey == 0 || qtKey == Qt::Key_unknown;
  if (qtKey == Qt::Key_Pause || (qtKey == Qt::Key_Cancel && (modifiers & Qt::ControlModifier)) ||
      (unnamed && nativeKey == kBreakKeysym)) {
    return Accelerator::Break;
  }
  if (qtKey == Qt::Key_F10 && !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
    return Accelerator::Menu;
  }
  if (ControlOnly(modifiers)) {
    // Zoom: Ctrl with + (also = and the keypad's +), - and 0, shifted or not.
    if (qtKey == Qt::Key_Plus || qtKey == Qt::Key_Equal) return Accelerator::ZoomIn;
    if (qtKey == Qt::Key_Minus || qtKey == Qt::Key_Underscore) return Accelerator::ZoomOut;
    if (qtKey == Qt::Key_0 || qtKey == Qt::Key_ParenRight) return Accelerator::ZoomReset;
    if ((modifiers & Qt::ShiftModifier) && qtKey == Qt::Key_C) return Accelerator::Copy;
  }
  if (ControlOnly(modifiers) && !(modifiers & Qt::ShiftModifier)) {
    if (qtKey == Qt::Key_A) return Accelerator::About;
    if (qtKey == Qt::Key_Q) return Accelerator::Exit;
    if (qtKey == Qt::Key_V) return Accelerator::Paste;
    if (qtKey == Qt::Key_C && !pending) return Accelerator::Break;
    // A program waiting for a character or a key gets these as the keys they are.
    const bool keysWanted = pending == InputKind::Char || pending == InputKind::Key;
    if (!keysWanted) {
      if (qtKey == Qt::Key_N) return Accelerator::New;
      if (qtKey == Qt::Key_O) return Accelerator::Open;
      if (qtKey == Qt::Key_S) return Accelerator::Save;
    }
  }
  if (qtKey == Qt::Key_Insert && (modifiers & Qt::ShiftModifier) &&
      !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
    return Accelerator::Paste;
  }
  return Accelerator::None;
}

} // namespace vz::shell
