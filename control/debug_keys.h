// The keys of a face's open debug panel, the same in every face: F5 continues,
// F8 steps (Shift+F8 over the statement's gosub, Ctrl+F8 out of the
// subroutine), F9 toggles a breakpoint; F12, which opens and closes the panel,
// is the face's own.
//
// While the program is paused, and while a step asked for has not stopped yet,
// the letters c, s, o, u, b and = stand for them (not every terminal passes
// Shift or Ctrl with F8), so that a key pressed faster than a step lands is the
// panel's and is never typed into the program (inkey, waitkey, typed-ahead
// text). While paused any other typing is held back too; while a step runs
// other keys reach the program, which may be waiting for one.
#pragma once

#include <cstdint>
#include <string_view>

#include "control/debugger.h"

namespace vz {

enum class DebugCommand {
  kNone,       // the key is not the panel's: it goes to the program
  kContinue,   // F5, c
  kStep,       // F8, s: one statement; while the program runs, a stop at the next one
  kStepOver,   // Shift+F8, o
  kStepOut,    // Ctrl+F8, u
  kBreakpoint, // F9, b: on the listed line under the cursor or the line the panel shows
  kSetValue,   // =: a value typed for a variable or an element
  kHeld,       // typing while paused: taken, and nothing done
};

// A key press as the faces see it.
struct DebugKeyPress {
  int virtualKey = 0; // console/virtual_keys.h; 0 for a character alone
  bool shift = false, control = false, alt = false;
  std::u16string_view text; // the characters it types
};

// What a key pressed with the panel open does. `atConsolePrompt`: the console's
// own line is being asked for, so no run is under way and no step either.
DebugCommand DebugCommandOf(const DebugKeyPress& key, const Debugger& debugger, bool atConsolePrompt);

// Carries out a continue or one of the steps (a step while the program runs
// asks it to stop at its next statement); false for the other commands, which
// the face carries out.
bool PerformDebugCommand(Debugger& debugger, DebugCommand command);

// The line a breakpoint command sets or clears the breakpoint of: while a
// console line is asked for (`lineAsked`: the screen holds still), the listed
// line under the cursor; else, or where no listed line is there, the line the
// program is paused in; 0 for none.
std::uint16_t BreakpointLineOf(const Screen& screen, bool lineAsked, Debugger& debugger);

} // namespace vz
