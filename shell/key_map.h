// Key events of the window system as the console's keyboard logic wants them:
// the virtual-key code of a key press (the handheld's codes: letters 65..90,
// digits 48..57, cursor keys 37..40, Enter 13, ...) and the characters it types.
#pragma once

#include <optional>
#include <string>

#include <QKeyEvent>

#include "console/virtual_keys.h"
#include "interp/input_source.h"

namespace vz::shell {

// The virtual-key code of a key, or nothing for keys the handheld has no code for.
std::optional<int> VirtualKey(int qtKey, Qt::KeyboardModifiers modifiers);

// The characters a key press types at a request of this kind, as character
// messages would carry them: Enter 13, Backspace 8, Tab 9, Esc 27, Ctrl with a
// letter its control code (Ctrl+C 3, Ctrl+K 11, Ctrl+L 12; Ctrl+J is Enter),
// otherwise the event's text. At a line request Esc and Ctrl+Z type nothing:
// the line would only get a code that no cell shows.
std::u16string TypedCharacters(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text, InputKind kind);

// The keysym X11 and Wayland keyboards send for Ctrl+Pause; Qt gives it no key.
inline constexpr quint32 kBreakKeysym = 0xff6b;

// What a key press means to the window itself rather than to the console, with
// the request the keyboard answers now (`pending`, nothing while a program runs
// without asking): Ctrl+A About, Ctrl+Q Exit, Ctrl+V and Shift+Insert paste,
// Pause and Ctrl+Break the BREAK soft key, F10 the MENU soft key, Ctrl+Plus,
// Ctrl+Minus and Ctrl+0 the zoom, Ctrl+Shift+C copies the selected console text.
// Ctrl+C is BREAK while no request is pending; at a request it stays the cancel
// code. Ctrl+N, Ctrl+O and Ctrl+S are New, Open and Save, except at a character
// or key request, which gets them as keys.
enum class Accelerator { None, About, Exit, Paste, Break, Menu, ZoomIn, ZoomOut, ZoomReset, Copy, New, Open, Save };
Accelerator AcceleratorFor(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeKey,
                           std::optional<InputKind> pending);

} // namespace vz::shell
