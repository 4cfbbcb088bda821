/*
 * Turns the strings a browser key event carries into one key number. Patterns in the code string
 * are tried first (letters, digits, numpad digits, function keys), then the table by code, then
 * the key string as one character or by its own table. A step that finds nothing falls through to
 * the next, so -1 comes out when the last table fails too. No state is kept between calls.
 */
#include "web/key_map.h"

#include <array>
#include <utility>

#include "console/virtual_keys.h"

namespace vz::web {

namespace {

using KeyCode = std::pair<std::string_view, int>;

// Keys by their `code`. The symbol keys have the handheld's codes for the keys
// of a US keyboard (186..222), which virtual_keys.h does not name.
constexpr std::array kByCode{
    KeyCode{"Backspace", vk::kBack},
    KeyCode{"Tab", vk::kTab},
    KeyCode{"Enter", vk::kReturn},
    KeyCode{"NumpadEnter", vk::kReturn},
    KeyCode{"ShiftLeft", vk::kShift},
    KeyCode{"ShiftRight", vk::kShift},
    KeyCode{"ControlLeft", vk::kControl},
    KeyCode{"ControlRight", vk::kControl},
    KeyCode{"AltLeft", vk::kMenu},
    KeyCode{"AltRight", vk::kMenu},
    KeyCode{"Pause", vk::kPause},
    KeyCode{"CapsLock", vk::kCapital},
    KeyCode{"Escape", vk::kEscape},
    KeyCode{"Space", vk::kSpace},
    KeyCode{"PageUp", vk::kPrior},
    KeyCode{"PageDown", vk::kNext},
    KeyCode{"End", vk::kEnd},
    KeyCode{"Home", vk::kHome},
    KeyCode{"ArrowLeft", vk::kLeft},
    KeyCode{"ArrowUp", vk::kUp},
    KeyCode{"ArrowRight", vk::kRight},
    KeyCode{"ArrowDown", vk::kDown},
    KeyCode{"PrintScreen", vk::kSnapshot},
    KeyCode{"Insert", vk::kInsert},
    KeyCode{"Delete", vk::kDelete},
    KeyCode{"Help", vk::kHelp},
    KeyCode{"MetaLeft", vk::kLeftSystemKey},
    KeyCode{"MetaRight", vk::kLeftSystemKey + 1},
    KeyCode{"ContextMenu", vk::kApps},
    KeyCode{"NumpadMultiply", vk::kMultiply},
    KeyCode{"NumpadAdd", vk::kAdd},
    KeyCode{"NumpadSubtract", vk::kSubtract},
    KeyCode{"NumpadDecimal", vk::kDecimal},
    KeyCode{"NumpadDivide", vk::kDivide},
    KeyCode{"NumLock", vk::kNumLock},
    KeyCode{"ScrollLock", vk::kScroll},
    KeyCode{"Semicolon", 186},
    KeyCode{"Equal", 187},
    KeyCode{"Comma", 188},
    KeyCode{"Minus", 189},
    KeyCode{"Period", 190},
    KeyCode{"Slash", 191},
    KeyCode{"Backquote", 192},
    KeyCode{"BracketLeft", 219},
    KeyCode{"Backslash", 220},
    KeyCode{"BracketRight", 221},
    KeyCode{"Quote", 222},
};

// Keys by their `key`, for events without a code.
constexpr std::array kByKey{
    KeyCode{"Backspace", vk::kBack},   KeyCode{"Tab", vk::kTab},         KeyCode{"Enter", vk::kReturn},
    KeyCode{"Shift", vk::kShift},      KeyCode{"Control", vk::kControl}, KeyCode{"Alt", vk::kMenu},
    KeyCode{"Pause", vk::kPause},      KeyCode{"Escape", vk::kEscape},   KeyCode{" ", vk::kSpace},
    KeyCode{"PageUp", vk::kPrior},     KeyCode{"PageDown", vk::kNext},   KeyCode{"End", vk::kEnd},
    KeyCode{"Home", vk::kHome},        KeyCode{"ArrowLeft", vk::kLeft},  KeyCode{"ArrowUp", vk::kUp},
    KeyCode{"ArrowRight", vk::kRight}, KeyCode{"ArrowDown", vk::kDown},  KeyCode{"Insert", vk::kInsert},
    KeyCode{"Delete", vk::kDelete},
};

// Compares whole names, case included, and takes the first match. A miss is -1 and VirtualKeyOf
// tests for >= 0, so no table entry may have a negative code.
template <std::size_t N>
int Find(const std::array<KeyCode, N>& table, std::string_view name) {
  for (const auto& [entry, code] : table) {
    if (entry == name) return code;
  }
  return -1;
}

// The number after `prefix` in `name`, when name is prefix and 1..2 digits.
int NumberAfter(std::string_view name, std::string_view prefix) {
  // The length test comes before the digits are read: "Numpad" alone has no number and
  // "NumpadEnter" has five characters too many, so both give -1 and are left to the table.
  if (!name.starts_with(prefix) || name.size() <= prefix.size() || name.size() > prefix.size() + 2) return -1;
  int number = 0;
  for (const char digit : name.substr(prefix.size())) {
    if (digit < '0' || digit > '9') return -1;
    // "F12" goes 0, 1, 12.
    number = number * 10 + (digit - '0');
  }
  return number;
}

} // namespace

int VirtualKeyOf(std::string_view code, std::string_view key) {
  // The letter itself is the key code, so "KeyQ" gives 'Q', 81, with or without Shift.
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') return code[3];
  // NumberAfter also accepts two digits, so the range test turns away "Digit10".
  if (const int digit = NumberAfter(code, "Digit"); digit >= 0 && digit <= 9) return '0' + digit;
  if (const int digit = NumberAfter(code, "Numpad"); digit >= 0 && digit <= 9) return vk::kNumpad0 + digit;
  // "F12" gives kF1 + 11, which relies on the function keys having consecutive codes. F0 and F25
  // fall through.
  if (const int function = NumberAfter(code, "F"); function >= 1 && function <= 24) return vk::kF1 + function - 1;
  // No entry has an empty name, so an event without a code passes on to its key. So does one whose
  // code is unknown here.
  if (const int found = Find(kByCode, code); found >= 0) return found;
  // The size is in bytes: a letter outside ASCII takes more than one in UTF-8 and goes to the
  // table instead.
  if (key.size() == 1) {
    const char ch = key[0];
    // Small letters fold to capitals, so "q" and "Q" name the same key.
    if (ch >= 'a' && ch <= 'z') return ch - 'a' + 'A';
    if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return ch;
  }
  // A space also gets here: it is one character but neither letter nor digit, and the table has
  // it.
  return Find(kByKey, key);
}

} // namespace vz::web
