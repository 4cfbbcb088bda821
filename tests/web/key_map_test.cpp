// The page's keys as virtual-key codes: by the physical key where the event
// names it, by the key's value where it does not.
#include <gtest/gtest.h>

#include <string_view>

#include "web/key_map.h"

namespace vz::web {
namespace {

struct KeyCase {
  std::string_view code, key;
  int virtualKey;
};

TEST(WebKeyMapTest, KeysGiveTheHandheldsCodes) {
  constexpr KeyCase kCases[] = {
      {"KeyA", "a", 65},
      {"KeyZ", "Z", 90},
      {"Digit0", "0", 48},
      {"Digit1", "!", 49},
      {"Numpad7", "7", 103},
      {"F1", "F1", 112},
      {"F10", "F10", 121},
      {"F24", "F24", 135},
      {"ArrowLeft", "ArrowLeft", 37},
      {"ArrowDown", "ArrowDown", 40},
      {"Home", "Home", 36},
      {"End", "End", 35},
      {"Delete", "Delete", 46},
      {"Backspace", "Backspace", 8},
      {"Enter", "Enter", 13},
      {"NumpadEnter", "Enter", 13},
      {"ShiftLeft", "Shift", 16},
      {"ControlRight", "Control", 17},
      {"Pause", "Pause", 19},
      {"Space", " ", 32},
      {"Semicolon", ":", 186},
      {"Quote", "\"", 222},
      {"Backslash", "\\", 220},
      // Without a code: by the key's value.
      {"", "q", 81},
      {"", "Q", 81},
      {"", "7", 55},
      {"", "Enter", 13},
      {"", "ArrowUp", 38},
      // Keys the handheld has no code for, and names that only look like one.
      {"", "Unidentified", -1},
      {"IntlRo", "ろ", -1},
      {"F0", "F0", -1},
      {"F25", "F25", -1},
      {"Digit12", "", -1},
      {"Keya", "", -1},
      {"", "é", -1},
  };
  for (const KeyCase& c : kCases) { EXPECT_EQ(VirtualKeyOf(c.code, c.key), c.virtualKey) << c.code << " / " << c.key; }
}

} // namespace
} // namespace vz::web
