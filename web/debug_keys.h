// What the page's keys and the debug panel's buttons ask of the debugger. F12
// always opens or closes the panel; the other keys are the debugger's only
// while the panel is open: F5 continues, F8 steps (Shift over a gosub, Ctrl out
// of the subroutine), F9 sets or clears a breakpoint, and while the program is
// paused the letters c, s, o, u and b do the same (not every keyboard passes
// Shift or Ctrl with F8) and any other typing waits. A button names its action.
#pragma once

#include <optional>
#include <string_view>

namespace vz::web {

enum class DebugAction {
  None,       // not the debugger's: the key goes to the console
  Panel,      // open or close the panel
  Continue,   // go on
  Step,       // one statement; while running, pause at the next
  StepOver,   // over a gosub
  StepOut,    // out of the current subroutine
  Breakpoint, // set or clear a breakpoint
  Swallow,    // typing while paused: nothing happens
};

// A key-down as the debugger sees it: its virtual-key code, its modifiers and
// the character it types without Ctrl or Alt (0 for none).
struct DebugKey {
  int virtualKey = 0;
  bool shift = false, control = false, alt = false;
  char16_t unit = 0;
};

DebugAction DebugActionOf(const DebugKey& key, bool panelOpen, bool paused);

// A button's action by its name ("panel", "continue", "step", "over", "out",
// "breakpoint"); nothing for any other name.
std::optional<DebugAction> DebugActionNamed(std::string_view name);

} // namespace vz::web
