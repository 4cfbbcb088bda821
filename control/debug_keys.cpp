/*
 * Turns key presses into debugger commands in two stages: function keys are decided from the key
 * alone, letters after a look at the debugger's motion. Continuing and stepping are carried out
 * here; a breakpoint or a typed value is left to the caller, with a helper that finds the
 * breakpoint's line.
 */
#include "control/debug_keys.h"

#include "console/virtual_keys.h"

namespace vz {

namespace {

// The command a letter stands for, or kNone.
DebugCommand LetterCommand(char16_t letter) {
  const auto lower = static_cast<char16_t>(letter >= u'A' && letter <= u'Z' ? letter - u'A' + u'a' : letter);
  switch (lower) {
  case u'c': return DebugCommand::kContinue;
  case u's': return DebugCommand::kStep;
  case u'o': return DebugCommand::kStepOver;
  case u'u': return DebugCommand::kStepOut;
  case u'b': return DebugCommand::kBreakpoint;
  default: return letter == u'=' ? DebugCommand::kSetValue : DebugCommand::kNone;
  }
}

} // namespace

DebugCommand DebugCommandOf(const DebugKeyPress& key, const Debugger& debugger, bool atConsolePrompt) {
  switch (key.virtualKey) {
  case vk::kF1 + 4: return DebugCommand::kContinue;
  case vk::kF1 + 7:
    if (key.control) return DebugCommand::kStepOut;
    return key.shift ? DebugCommand::kStepOver : DebugCommand::kStep;
  case vk::kF1 + 8: return DebugCommand::kBreakpoint;
  default: break;
  }
  const Debugger::Motion motion = debugger.CurrentMotion();
  const bool paused = motion == Debugger::Motion::kPaused;
  // A pause takes letters even at a console prompt. Past this test the program is either paused or
  // stepping away from the prompt.
  if (!paused && (atConsolePrompt || motion == Debugger::Motion::kRunning)) return DebugCommand::kNone;
  if (key.text.size() == 1 && !key.control && !key.alt) {
    if (const DebugCommand command = LetterCommand(key.text[0]); command != DebugCommand::kNone) return command;
  }
  return paused && !key.text.empty() ? DebugCommand::kHeld : DebugCommand::kNone;
}

bool PerformDebugCommand(Debugger& debugger, DebugCommand command) {
  switch (command) {
  case DebugCommand::kContinue: debugger.Continue(); return true;
  case DebugCommand::kStep:
    // Step is refused unless a program is parked with no command pending, which makes its answer
    // the test for the fallback.
    if (!debugger.Step()) debugger.Pause(); // running: stops at the next statement
    return true;
  case DebugCommand::kStepOver: debugger.StepOver(); return true;
  case DebugCommand::kStepOut: debugger.StepOut(); return true;
  default: return false;
  }
}

std::uint16_t BreakpointLineOf(const Screen& screen, bool lineAsked, Debugger& debugger) {
  if (lineAsked) {
    if (const std::uint16_t number = ListedLineNumber(screen, screen.GetRow()); number != 0) return number;
  }
  // With zero counts the snapshot still lists the record holding the statement, so its line is
  // filled in.
  const std::optional<DebugSnapshot> shot = debugger.Snapshot(0, 0, 0, 0);
  return shot ? shot->line : 0;
}

} // namespace vz
