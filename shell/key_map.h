// Key events of the window system as the console's keyboard logic wants them:
// the virtual-key code of a key press (the handheld's codes: letters 65..90,
// digits 48..57, cursor keys 37..40, Enter 13, ...) and the characters it types.
#pragma once

#include <optional>
#include <string>

#include <QKeyEvent>

#include "console/virtual_keys.h"

namespace vz::shell {

// The virtual-key code of a key, or nothing for keys the handheld has no code for.
std::optional<int> VirtualKey(int qtKey, Qt::KeyboardModifiers modifiers);

// The characters a key press types, as character messages would carry them:
// Enter 13, Backspace 8, Tab 9, Esc 27, Ctrl with a letter its control code
// (Ctrl+C 3, Ctrl+K 11, Ctrl+L 12; Ctrl+J is Enter), otherwise the event's text.
std::u16string TypedCharacters(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);

// What a key press means to the window itself rather than to the console:
// Ctrl+A About, Ctrl+Q Exit, Ctrl+V and Shift+Insert paste, Pause and Ctrl+Break
// the BREAK soft key, F10 the MENU soft key, Ctrl+Plus, Ctrl+Minus and Ctrl+0 the
// zoom, Ctrl+Shift+C copies the selected console text.
enum class Accelerator { None, About, Exit, Paste, Break, Menu, ZoomIn, ZoomOut, ZoomReset, Copy };
Accelerator AcceleratorFor(int qtKey, Qt::KeyboardModifiers modifiers);

} // namespace vz::shell
